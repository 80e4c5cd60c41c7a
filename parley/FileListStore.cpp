/*
 * Saves and loads the transfer queue as a list file through the common file dialogs. Each open
 * remembers the file's name and folder in the transfer settings. Those seed the next dialog and
 * let LoadFileList reopen the last file without asking. Saving writes a QFL header with the
 * description box's text when the name ends in .qfl, then one line per queued entry. Loading asks
 * whether to add to or replace a non-empty queue, reads the header when the name calls for one,
 * and adds each line as a queue path.
 */
#include "FileListStore.h"

#include <commdlg.h>

#include <vector>

#include "BinaryFile.h"
#include "FileListFormat.h"
#include "FileListView.h"
#include "FileQueueEdit.h"
#include "FileTimeText.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "RichBox.h"
#include "TransferSession.h"
#include "XferSettings.h"
#include "facade.h"

namespace {

const char TITLE[] = "(NUV) File Xfer";
const char FILTER[] = "NUV File List (*.qfl)\0*.qfl\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

void Notice(const char* text)
{
    ShowNotice(TITLE, text, "File");
}

// Opens the list file at `path` and remembers it as the last one used; the
// user is told when it cannot be opened (`failure` names the path).
bool OpenListFile(BinaryFile& file, const std::string& path, BinaryFile::Mode mode, const char* failure)
{
    if (!file.open(path.c_str(), mode)) {
        ShowFileError(failure, path);
        return false;
    }
    // Without a backslash, rfind gives npos and npos + 1 wraps to 0, so the folder is empty and
    // the file name is the whole path.
    const size_t cut = path.rfind('\\') + 1;
    WriteXfer("LastListFile", path.substr(cut));
    WriteXfer("LastListPath", path.substr(0, cut));
    return true;
}

// The chosen path, or empty when the user cancelled.
std::string AskForPath(HWND dialog, bool saving)
{
    char path[MAX_PATH] = {};
    // lstrcpyn cuts the remembered name to fit MAX_PATH, terminator included.
    lstrcpynA(path, ReadXfer("LastListFile").c_str(), sizeof path);
    const std::string start = ReadXfer("LastListPath");
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = dialog;
    request.lpstrFilter = FILTER;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    // An empty remembered folder lets the dialog choose its own starting folder.
    request.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    request.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (saving) {
        request.lpstrTitle = "Save NUV file list as";
        request.lpstrDefExt = "qfl";
        request.Flags |= OFN_OVERWRITEPROMPT;
        // The buffer becomes the result only when the dialog succeeds; a cancel or an error gives
        // an empty string.
        return GetSaveFileNameA(&request) ? path : std::string();
    }
    request.lpstrTitle = "Choose NUV file list location";
    request.Flags |= OFN_FILEMUSTEXIST;
    return GetOpenFileNameA(&request) ? path : std::string();
}

std::string ReadRest(BinaryFile& file)
{
    std::string bytes;
    char buffer[4096];
    // Reads until read returns 0, collecting everything past the current position, which is after
    // the header when one was read.
    while (DWORD got = file.read(buffer, sizeof buffer))
        bytes.append(buffer, got);
    return bytes;
}

// Asks whether a loaded list adds to the queue or replaces it.
class LoadChoiceDialog final : public DialogBase {
    bool onInit() override
    {
        DW_Center(window(), true);
        SetDlgItemTextA(window(), IDT_CHOICE_TEXT, "How would you like to process this file list?");
        return true;
    }

    Reply onCommand(WORD id, WORD, HWND) override
    {
        // Only these three buttons end the dialog, and runModal returns the button's id.
        if (id == IDB_CHOICE_ADD || id == IDB_CHOICE_OVERWRITE || id == IDCANCEL)
            close(id);
        return 0;
    }
};

// IDB_CHOICE_ADD, IDB_CHOICE_OVERWRITE or IDCANCEL.
int ChooseHowToLoad(HWND dialog, const TransferSession& session)
{
    // An empty queue has nothing to keep, so it is replaced without asking.
    if (session.queuedCount() == 0)
        return IDB_CHOICE_OVERWRITE;
    LoadChoiceDialog choice;
    return static_cast<int>(choice.runModal(ParleyInstance(), IDD_LOAD_CHOICE, dialog));
}

}  // namespace

void SaveFileList(HWND dialog, TransferSession& session)
{
    // The check is on the view's count, not on the queue itself.
    if (!session.view || session.view->count() == 0) {
        Notice("Nothing to save.");
        return;
    }
    const std::string path = AskForPath(dialog, true);
    if (!path.empty())
        SaveFileListTo(dialog, session, path);
}

void LoadFileList(HWND dialog, TransferSession& session, bool ask)
{
    const std::string folder = ReadXfer("LastListPath");
    const std::string name = ReadXfer("LastListFile");
    // Reopening without asking needs both parts remembered; if either is empty, there is no list
    // file to reopen.
    if (!ask && (folder.empty() || name.empty())) {
        Notice("Last list file used was not saved. Try loading or saving a list first.");
        return;
    }
    // The remembered folder ends in its backslash, so joining the two gives the full path.
    const std::string path = ask ? AskForPath(dialog, false) : folder + name;
    if (!path.empty())
        LoadFileListFrom(dialog, session, path);
}

void SaveFileListTo(HWND dialog, TransferSession& session, const std::string& path)
{
    BinaryFile file;
    if (!OpenListFile(file, path, BinaryFile::Mode::CreateAlways, "Could not create file (%s)"))
        return;
    std::string bytes;
    // Decided by the name alone; any other name gets lines only, and the description is not saved.
    if (IsQflName(path))
        bytes = BuildQflHeader(WindowText(GetDlgItem(dialog, IDE_FILES_DESCRIPTION)));
    // Null entries in the queue are skipped.
    for (const auto& entry : session.queue)
        if (entry)
            bytes += ListLine(entry->folder, entry->name());
    file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
    file.close();
    Notice("Your list has been saved!");
}

void LoadFileListFrom(HWND dialog, TransferSession& session, const std::string& path)
{
    BinaryFile file;
    // The file is opened before asking, so a file that cannot be opened never reaches the choice.
    if (!OpenListFile(file, path, BinaryFile::Mode::ReadExisting, "Could not open file (%s)."))
        return;
    const int choice = ChooseHowToLoad(dialog, session);
    // Cancel leaves the queue untouched.
    if (choice != IDB_CHOICE_ADD && choice != IDB_CHOICE_OVERWRITE)
        return;
    if (choice == IDB_CHOICE_OVERWRITE)
        RemoveAllFiles(session);
    ShowQueueTotals(dialog, session);
    // The view is hidden while lines are added and shown again once all are in.
    session.view->setVisible(false);
    if (IsQflName(path)) {
        std::vector<char> header(QFL_HEADER_SIZE);
        const DWORD got = file.read(header.data(), QFL_HEADER_SIZE);
        std::string description;
        // A .qfl name with a short or wrongly signed header is read again from the start as plain
        // lines.
        if (!ParseQflHeader(header.data(), got, &description)) {
            Notice("Not a valid QFL file. Will try to process as a text file.");
            file.seek(0);
        } else if (choice == IDB_CHOICE_OVERWRITE) {
            SetDlgItemTextA(dialog, IDE_FILES_DESCRIPTION, description.c_str());
        }
    }
    for (const std::string& line : SplitListLines(ReadRest(file))) {
        AddQueuePath(session, line);
        // The totals are refreshed after each added line.
        ShowQueueTotals(dialog, session);
    }
    session.view->setVisible(true);
}
