#include "GotFilesDialog.h"

#include <commdlg.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FileListView.h"
#include "FileQueueEdit.h"
#include "FileTexts.h"
#include "FileWire.h"
#include "ParleyMessages.h"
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

void ShowArrival(HWND window, const EventHeader& header)
{
    FILETIME time;
    std::memcpy(&time, &header.time, sizeof time);
    char text[DW_FORMAT_FT_SIZE] = {};
    DW_FormatFT(time, text);
    char* space = std::strchr(text, ' ');
    const char* clock = "";
    if (space) {
        *space = '\0';
        clock = space + 1;
    }
    SetDlgItemTextA(window, IDT_GOTF_DATE, text);
    SetDlgItemTextA(window, IDT_GOTF_TIME, clock);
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

void OnInit(HWND window, TransferSession* session)
{
    DW_NewDlg(window, session, nullptr, nullptr);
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
    ShowArrival(window, header);
    SetDlgItemTextA(window, IDT_GOTF_NICK, session->nick().c_str());
    SetDlgItemTextA(window, IDE_FILES_DESCRIPTION, offer.description.c_str());
    ChooseFirstFolder(window, *session);
}

// `freeSession` false when the transfer window has taken the session over.
void Close(HWND window, TransferSession* session, bool freeSession)
{
    ReleaseEvent(session->event);
    session->event = nullptr;
    if (freeSession) {
        RemoveAllFiles(*session);
        delete session;
    } else {
        session->view.reset();
    }
    DW_CloseDlg(window);
    DestroyWindow(window);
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
    session.stamp = GetTickCount() | 1; // never 0 once asked
    session.send(PEER_LIST_REQUEST);
}

// Entries come only once asked for, and no more than the offer's files: a
// sender cannot fill the list without end.
void OnListEntry(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    FindData data;
    if (session.stamp == 0 || session.queue.size() >= session.offeredCount
        || !ParseFindData(message.data, message.length, &data))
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

void OnPeerMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (message.type == PEER_FILE_INFO)
        OnListEntry(window, session, message);
    else if (message.type == PEER_FILE_LAST)
        SetDlgItemTextA(window, IDT_FILES_STATUS, "Ready.");
}

void OnAccept(HWND window, TransferSession* session)
{
    session->send(PEER_FILE_ACCEPT);
    // The list shown here is not the transfer's queue: the sender announces each file.
    RemoveAllFiles(*session);
    Close(window, session, OpenTransferWindow(session) == nullptr);
}

void OnDecline(HWND window, TransferSession* session)
{
    session->send(PEER_FILE_DECLINE);
    Close(window, session, true);
}

void OnCommand(HWND window, TransferSession* session, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDB_GOTF_ACCEPT:
        OnAccept(window, session);
        return;
    case IDCANCEL:
        OnDecline(window, session);
        return;
    case IDB_GOTF_LIST:
        OnRequestList(window, *session);
        return;
    case IDB_GOTF_BROWSE:
        OnBrowse(window, *session);
        return;
    case IDB_GOTF_DEFAULT:
        UseDefaultFolder(window, *session);
        return;
    default:
        return;
    }
}

} // namespace

void OpenGotFilesDialog(const GOT_CHAT_INFO_STRUCT& info, void* event)
{
    auto* session = new TransferSession;
    session->event = event;
    session->peer = info.user;
    session->ownNumber = info.ownNumber;
    session->mainWindow = info.mainWindow;
    session->acceptedSocket = static_cast<unsigned>(info.socket);
    EventHeader header = {};
    std::memcpy(&header, info.eventData, sizeof header);
    const size_t length = std::min<size_t>(header.length, EVENT_MAX_STORED_PAYLOAD);
    session->offer.assign(info.eventData, sizeof header + length);
    if (!OpenParleyDialog(IDD_GOT_FILES, session)) {
        session->link.reset(new SocketLink(nullptr, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
        session->link->setSocket(session->acceptedSocket);
        session->send(PEER_FILE_DECLINE);
        ReleaseEvent(event);
        delete session;
    }
}

LRESULT CALLBACK GotFilesDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<TransferSession*>(lParam));
        return 0;
    }
    TransferSession* session = TransferSessionOf(window);
    if (!session)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        OnCommand(window, session, wParam);
        return 0;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->idFrom == IDL_FILES_QUEUE)
            session->view->onNotify(reinterpret_cast<const NMHDR*>(lParam), *session);
        return 0;
    case WM_PARLEY_PEER:
        OnPeerMessage(window, *session, *reinterpret_cast<const PACKET_DATA*>(wParam));
        return 0;
    case WM_PARLEY_EVENT:
        HandleSocketEvent(window, session->link.get(), lParam, false);
        return 0;
    case WM_PARLEY_CLOSE:
        if (session->modalDepth > 0)
            session->closeWanted = true; // Browse's dialog still uses the session
        else
            Close(window, session, true);
        return 0;
    case WM_CLOSE:
        OnDecline(window, session);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
