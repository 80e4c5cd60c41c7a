#include "GotFilesDialog.h"

#include <commdlg.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FileListView.h"
#include "FileQueueEdit.h"
#include "FileWindow.h"
#include "FileTexts.h"
#include "FileWire.h"
#include "ArrivalTime.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "RichBox.h"
#include "ReceivedName.h"
#include "ParleyRosterHooks.h"
#include "TransferSession.h"
#include "TransferWindow.h"
#include "XferSettings.h"
#include "codes.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int DESCRIPTION_TWIPS = 180;

EventHeader HeaderOf(const TransferSession& session)
{
    EventHeader header = {};
    std::memcpy(&header, session.offer.data(), sizeof header);
    return header;
}

std::string WithBackslash(std::string folder)
{
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Stored under a key made from the sender's number: the nick is the
// sender's to choose and could name another key, or anything.
void UseSaveFolder(HWND window, TransferSession& session, const std::string& folder)
{
    session.folder = WithBackslash(folder);
    WriteXfer(SaveFolderKey(session.peer.userNumber).c_str(), session.folder);
    SetDlgItemTextA(window, IDT_GOTF_FOLDER, session.folder.c_str());
}

// "Received Files\<nick>\" under the current directory, made on the spot;
// a nick that is no plain name gives way to the sender's number.
void UseDefaultFolder(HWND window, TransferSession& session)
{
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    const std::string received = WithBackslash(current) + "Received Files";
    const std::string folder = received + "\\" + SenderFolderName(session.nick(), session.peer.userNumber);
    CreateDirectoryA(received.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    UseSaveFolder(window, session, folder);
}

// The folder stored for this sender's number; else one that earlier
// versions stored under a plain nick, which the user chose or which was
// made from that same plain nick.
std::string StoredFolder(const TransferSession& session)
{
    const std::string stored = ReadXfer(SaveFolderKey(session.peer.userNumber).c_str());
    if (!stored.empty() || !IsLegacyFolderKey(session.nick()))
        return stored;
    return ReadXfer(session.nick().c_str());
}

void ChooseFirstFolder(HWND window, TransferSession& session)
{
    const std::string stored = StoredFolder(session);
    if (stored.empty()) {
        UseDefaultFolder(window, session);
        return;
    }
    session.folder = WithBackslash(stored);
    SetDlgItemTextA(window, IDT_GOTF_FOLDER, session.folder.c_str());
}

void OnBrowse(HWND window, TransferSession& session)
{
    char path[MAX_PATH] = "Choose Dir";
    char title[96];
    std::snprintf(title, sizeof title, "Choose Save Location for files from %s", session.nick().c_str());
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = window;
    request.lpstrFilter = "All Files (*.*)\0*.*\0";
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrInitialDir = session.folder.c_str();
    request.lpstrTitle = title;
    request.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    ++session.modalDepth;
    const bool chosen = GetOpenFileNameA(&request) != 0;
    --session.modalDepth;
    if (session.closeWanted) {
        PostMessageA(window, WM_PARLEY_CLOSE, 0, 0);
        return;
    }
    if (!chosen)
        return;
    const std::string picked = path;
    UseSaveFolder(window, session, picked.substr(0, picked.rfind('\\') + 1));
}

void OnRequestList(HWND window, TransferSession& session)
{
    if (session.stamp != 0)
        return;
    EnableWindow(GetDlgItem(window, IDB_GOTF_LIST), FALSE);
    SetDlgItemTextA(window, IDT_FILES_STATUS, "Retrieving file list...");
    session.stamp = GetTickCount() | 1;  // never 0 once asked
    session.send(PEER_LIST_REQUEST);
}

// Entries come only once asked for, and no more than the offer's files: a
// sender cannot fill the list without end.
void OnListEntry(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    FindData data;
    if (session.stamp == 0 || session.queue.size() >= session.offeredCount ||
        !ParseFindData(message.data, message.length, &data))
        return;
    auto entry = std::make_unique<FileEntry>();
    std::memcpy(&entry->info, data.bytes, sizeof entry->info);
    entry->folder = "c:\\";
    entry->typeName = TypeNameFromExtension(entry->name());
    const int slot = static_cast<int>(session.queue.size());
    session.append(std::move(entry));
    session.view->insert(slot, 0);
    session.send(PEER_FILE_INFO);
    ShowQueueTotals(window, session);
}

// The offer as received, up to the answer. The session is the window's until
// an accepted offer hands it to the transfer window; the event is released
// when this window goes, whatever the answer.
class GotFilesDialog final : public FileWindow {
public:
    explicit GotFilesDialog(std::unique_ptr<TransferSession> session) : FileWindow(std::move(session)) {}

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    Reply onNotify(NMHDR& header) override;
    void onDestroy() override;
    void onPeerMessage(const PACKET_DATA& message) override;

    void onAccept();
    void onDecline();
};

bool GotFilesDialog::onInit()
{
    HWND window = this->window();
    TransferSession* session = session_.get();
    DW_NewDlg(window, this, nullptr, nullptr);
    SetUpRichBox(GetDlgItem(window, IDE_FILES_DESCRIPTION), DESCRIPTION_TWIPS, false);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("File")));
    SetForegroundWindow(window);
    DW_Center(window, true);
    session->view.reset(new FileListView(GetDlgItem(window, IDL_FILES_QUEUE), false));
    SetDlgItemTextA(window, IDT_FILES_STATUS, "Ready.");
    session->link.reset(new SocketLink(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
    session->link->setSocket(session->acceptedSocket);
    session->link->reselect(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT);
    const EventHeader header = HeaderOf(*session);
    char text[64];
    std::snprintf(text, sizeof text, "(NUV) Files offered by: (%ld)", static_cast<long>(header.sender));
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(header.sender));
    SetDlgItemTextA(window, IDT_FILES_NUMBER, text);
    OfferSummary offer;
    ParseOfferBlock(session->offer.data(), session->offer.size(), &offer);
    session->totalBytes = offer.totalBytes;
    session->fileCount = offer.fileCount;
    session->offeredBytes = offer.totalBytes;
    session->offeredCount = offer.fileCount;
    ShowTotals(window, offer.totalBytes, offer.fileCount);
    ShowArrival(window, header, IDT_GOTF_DATE, IDT_GOTF_TIME);
    SetDlgItemTextA(window, IDT_GOTF_NICK, session->nick().c_str());
    SetDlgItemTextA(window, IDE_FILES_DESCRIPTION, offer.description.c_str());
    ChooseFirstFolder(window, *session);
    return true;
}

void GotFilesDialog::onDestroy()
{
    if (session_ && session_->event)
        ReleaseEvent(session_->event);
    FileWindow::onDestroy();
}

void GotFilesDialog::onAccept()
{
    TransferSession& session = *session_;
    session.windowed = WindowedTransfersAllowed() && OfferAsksWindow(session.offer.data(), session.offer.size());
    if (session.windowed)
        session.send(PEER_FILE_ACCEPT, BuildWindowAccept());
    else
        session.send(PEER_FILE_ACCEPT);
    // The list shown here is not the transfer's queue: the sender announces each file.
    RemoveAllFiles(session);
    void* event = session.event;
    session.event = nullptr;  // released here, whatever becomes of the session
    HandOverToTransfer(session_);
    ReleaseEvent(event);
    close();
}

void GotFilesDialog::onDecline()
{
    session_->send(PEER_FILE_DECLINE);
    close();
}

DialogBase::Reply GotFilesDialog::onCommand(WORD id, WORD, HWND)
{
    switch (id) {
    case CMD_PEER_CLOSED:
        // The sender has gone, and the offer with him: accepting it would
        // open a transfer that never starts. A Browse dialog that is open
        // holds the close back until it is answered.
        ReportLostConnection(window());
        break;
    case IDB_GOTF_ACCEPT:
        onAccept();
        break;
    case IDCANCEL:
        onDecline();
        break;
    case IDB_GOTF_LIST:
        OnRequestList(window(), *session_);
        break;
    case IDB_GOTF_BROWSE:
        OnBrowse(window(), *session_);
        break;
    case IDB_GOTF_DEFAULT:
        UseDefaultFolder(window(), *session_);
        break;
    default:
        break;
    }
    return 0;
}

DialogBase::Reply GotFilesDialog::onNotify(NMHDR& header)
{
    if (header.idFrom == IDL_FILES_QUEUE)
        session_->view->onNotify(&header, *session_);
    return 0;
}

// The list of the files offered, once asked for.
void GotFilesDialog::onPeerMessage(const PACKET_DATA& message)
{
    if (message.type == PEER_FILE_INFO)
        OnListEntry(window(), *session_, message);
    else if (message.type == PEER_FILE_LAST)
        SetDlgItemTextA(window(), IDT_FILES_STATUS, "Ready.");
}

}  // namespace

void OpenGotFilesDialog(const GOT_CHAT_INFO_STRUCT& info, void* event)
{
    auto session = std::make_unique<TransferSession>();
    session->event = event;
    session->peer = info.user;
    session->ownNumber = info.ownNumber;
    session->mainWindow = info.mainWindow;
    session->acceptedSocket = static_cast<SOCKET>(info.socket);
    EventHeader header = {};
    std::memcpy(&header, info.eventData, sizeof header);
    const size_t length = std::min<size_t>(header.length, EVENT_MAX_STORED_PAYLOAD);
    session->offer.assign(info.eventData, sizeof header + length);
    TransferSession& offered = *session;
    auto* dialog = new GotFilesDialog(std::move(session));
    if (!OpenParleyDialog(IDD_GOT_FILES, dialog)) {
        offered.link.reset(new SocketLink(nullptr, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
        offered.link->setSocket(offered.acceptedSocket);
        offered.send(PEER_FILE_DECLINE);
        ReleaseEvent(event);
        delete dialog;
    }
}
