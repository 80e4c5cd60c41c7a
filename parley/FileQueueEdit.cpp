/*
 * Adds files to the session's queue and view, removes them, and writes the queue's totals into the
 * dialog. Every addition goes through AddQueuePath, which appends to session.queue and inserts a
 * view item carrying the new index. Deletion empties a slot instead of erasing it, so the indexes
 * held by the remaining items stay valid.
 */
#include "FileQueueEdit.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "FileListView.h"
#include "FileTexts.h"
#include "Owned.h"
#include "ParleyRes.h"
#include "TransferSession.h"
#include "XferSettings.h"

namespace {

const DWORD NAME_BUFFER_SIZE = 1040000;
const size_t MIN_SYSTEM_TYPE_NAME = 2;

std::string WithBackslash(std::string folder)
{
    // A root such as "C:\" already ends in a backslash and gets no second one.
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Every full path the open dialog returned: one path, or a folder and names.
std::vector<std::string> ChosenPaths(const char* buffer, std::string* folder)
{
    std::vector<std::string> paths;
    const std::string first = buffer;
    const char* next = buffer + first.size() + 1;
    // The buffer holds nul-separated strings ended by an empty one. A single choice is one full
    // path, so "C:\dir\a.txt" gives folder "C:\dir\". Several choices come as the folder and then
    // the names, so "C:\dir", "a.txt", "b.txt" give "C:\dir\a.txt" and "C:\dir\b.txt".
    if (*next == '\0') {
        *folder = first.substr(0, first.rfind('\\') + 1);
        paths.push_back(first);
        return paths;
    }
    *folder = WithBackslash(first);
    for (; *next; next += lstrlenA(next) + 1)
        paths.push_back(*folder + next);
    return paths;
}

}  // namespace

void AddQueuePath(TransferSession& session, const std::string& path)
{
    // Splits at the last backslash, so "C:\dir\a.txt" gives folder "C:\dir\" and name "a.txt". A
    // path without a backslash has an empty folder and is all name.
    const size_t cut = path.rfind('\\');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = path.substr(folder.size());
    if (name.empty() || session.isQueued(folder, name))
        return;
    auto entry = std::make_unique<FileEntry>();
    // The find data fills entry->info. A missing file, or a directory in the check below, leaves
    // the entry unused, and it is dropped on return.
    if (!OwnedFind(FindFirstFileA(path.c_str(), &entry->info)))
        return;
    if (entry->info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return;
    SHFILEINFOA shell = {};
    SHGetFileInfoA(path.c_str(), 0, &shell, sizeof shell, SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_SMALLICON);
    entry->folder = folder;
    // The system's type name is kept when it has at least two characters; otherwise one is built
    // from the extension.
    entry->typeName = lstrlenA(shell.szTypeName) >= static_cast<int>(MIN_SYSTEM_TYPE_NAME)
                          ? shell.szTypeName
                          : TypeNameFromExtension(name);
    // The index is taken before append, so it is the new entry's position, and the view item's
    // lParam points at it.
    const int slot = static_cast<int>(session.queue.size());
    session.append(std::move(entry));
    if (session.view)
        session.view->insert(slot, shell.iIcon);
}

void AddFromOpenDialog(HWND dialog, TransferSession& session)
{
    std::vector<char> buffer(NAME_BUFFER_SIZE, '\0');
    char title[96];
    std::snprintf(title, sizeof title, "Choose files to send to %s", session.nick().c_str());
    const std::string start = ReadXfer("LastPath");
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = dialog;
    request.lpstrFilter = "All Files (*.*)\0*.*\0";
    request.lpstrFile = buffer.data();
    request.nMaxFile = NAME_BUFFER_SIZE;
    request.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    request.lpstrTitle = title;
    request.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                    OFN_NODEREFERENCELINKS;
    if (!GetOpenFileNameA(&request))
        return;
    std::string folder;
    const std::vector<std::string> paths = ChosenPaths(buffer.data(), &folder);
    WriteXfer("LastPath", folder);
    // The view stays hidden for the whole loop and is shown once at the end. The totals are
    // updated after each path, so the counts move while files are added.
    session.view->setVisible(false);
    for (const std::string& path : paths) {
        AddQueuePath(session, path);
        ShowQueueTotals(dialog, session);
    }
    session.view->setVisible(true);
    ShowQueueTotals(dialog, session);
}

void DeleteSelectedFiles(HWND dialog, TransferSession& session)
{
    std::vector<int> slots;
    session.view->setVisible(false);
    session.view->removeSelected(&slots);
    // Slots are emptied rather than erased, so the indexes stored in the remaining items keep
    // pointing at their entries.
    for (int slot : slots)
        if (static_cast<size_t>(slot) < session.queue.size())
            session.queue[slot].reset();
    session.view->setVisible(true);
    ShowQueueTotals(dialog, session);
}

void RemoveAllFiles(TransferSession& session)
{
    // The view is emptied before the queue, so no item is left referring to a slot that clearQueue
    // removes.
    if (session.view)
        session.view->clear();
    session.clearQueue();
}

void ShowQueueTotals(HWND dialog, const TransferSession& session)
{
    ShowTotals(dialog, session.queuedBytes(), session.queuedCount());
}

void ShowTotals(HWND dialog, unsigned long bytes, unsigned long files)
{
    SetDlgItemTextA(dialog, IDT_FILES_TOTAL, FormatSize(bytes, SizeMode::Plain).c_str());
    char count[32];
    // The count is written as "12 Files", and also as "1 Files" for a single file.
    std::snprintf(count, sizeof count, "%ld Files", static_cast<long>(files));
    SetDlgItemTextA(dialog, IDT_FILES_COUNT, count);
}
