#include "SendFilesDialog.h"

#include <richedit.h>

#include <cstdio>
#include <string>

#include "ChatKeys.h"
#include "FileListStore.h"
#include "FileListView.h"
#include "FileOptionsDialog.h"
#include "FileQueueEdit.h"
#include "FileWire.h"
#include "ParleyMessages.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "RichBox.h"
#include "TransferSession.h"
#include "TransferWindow.h"
#include "XferSettings.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int DESCRIPTION_TWIPS = 180;
const int DESCRIPTION_LIMIT = 1498;
const size_t OFFER_BUFFER = 1700;
const UINT_PTR START_TIMER = 10;
const COLORREF GREY = RGB(128, 128, 128);
const char TITLE[] = "(NUV) File Xfer";
const int LOCKED_WHILE_SENDING[] = {IDE_FILES_DESCRIPTION, IDB_SEND_SEND, IDB_SEND_ADD, IDB_SEND_DELETE,
                                    IDB_SEND_LOAD, IDB_SEND_SAVE, IDL_FILES_QUEUE, IDB_SEND_OPTIONS};

void SetStatus(HWND window, const char* text) { SetDlgItemTextA(window, IDT_FILES_STATUS, text); }

void OnInit(HWND window, TransferSession* session)
{
    HWND description = GetDlgItem(window, IDE_FILES_DESCRIPTION);
    SetFocus(description);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("File")));
    DW_NewDlg(window, session, nullptr, nullptr);
    SetUpRichBox(description, DESCRIPTION_TWIPS, true);
    SetForegroundWindow(window);
    DW_Center(window, true);
    session->view.reset(new FileListView(GetDlgItem(window, IDL_FILES_QUEUE), true));
    const std::string nick = session->nick();
    char text[128];
    std::snprintf(text, sizeof text, "(NUV) Send File(s) To: %s (%ld)", nick.c_str(),
                  static_cast<long>(session->peer.userNumber));
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(session->peer.userNumber));
    SetDlgItemTextA(window, IDT_FILES_NUMBER, text);
    SetDlgItemTextA(window, IDT_SEND_NICK, nick.c_str());
    SendMessageA(description, EM_EXLIMITTEXT, 0, DESCRIPTION_LIMIT);
    SetStatus(window, "Choose files and hit 'Send'...");
    SetTimer(window, START_TIMER, 1, nullptr);
}

void OnStartTimer(HWND window, TransferSession& session)
{
    KillTimer(window, START_TIMER);
    if (ReadXferInt("SLoad") > 0) {
        LoadFileList(window, session, false);
        ShowQueueTotals(window, session);
    }
    if (ReadXferInt("SAdd") <= 0)
        AddFromOpenDialog(window, session);
}

// `freeSession` false when the transfer window has taken the session over.
void Close(HWND window, TransferSession* session, bool freeSession)
{
    KillTimer(window, START_TIMER);
    if (freeSession) {
        RemoveAllFiles(*session);
        delete session; // a link still held closes the connection
    } else {
        session->view.reset();
    }
    DW_CloseDlg(window);
    DestroyWindow(window);
}

void OnSend(HWND window, TransferSession& session)
{
    HWND description = GetDlgItem(window, IDE_FILES_DESCRIPTION);
    if (!IsWindowEnabled(description))
        return;
    if (session.queuedCount() == 0) {
        ShowNotice(TITLE, "You have not selected any files to send.", "File");
        return;
    }
    SetRichBoxBackground(description, GREY);
    for (int id : LOCKED_WHILE_SENDING)
        EnableWindow(GetDlgItem(window, id), FALSE);
    SetStatus(window, "Connecting to user...");
    in_addr address;
    address.s_addr = session.peer.address;
    session.link.reset(new SocketLink(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
    session.link->connect(inet_ntoa(address), PORT_PEER);
}

void OnConnectResult(HWND window, TransferSession& session, WPARAM code, LPARAM socket)
{
    if (code < DS_CONNECTED) {
        ShowNotice(TITLE, "Could not connect. User has gone offline.", "File");
        Close(window, &session, true);
        return;
    }
    session.link->setSocket(static_cast<unsigned>(socket));
    ShowQueueTotals(window, session);
    std::string description = WindowText(GetDlgItem(window, IDE_FILES_DESCRIPTION));
    const std::string payload = BuildOfferPayload(session.queuedBytes(), session.queuedCount(),
                                                  description.substr(0, OFFER_BUFFER - 13));
    SetStatus(window, "Sent File Info. Waiting for Reply...");
    session.link->postFirst(PEER_FILE_OFFER, payload.data(), static_cast<int>(payload.size()),
                            session.ownNumber, 0);
}

// The next entry of the list from the list index on, or its end.
void SendNextListEntry(HWND window, TransferSession& session)
{
    const int slot = session.nextFilled(session.fileNumber);
    if (slot < 0) {
        session.send(PEER_FILE_LAST);
        SetStatus(window, "Done Sending. Waiting for reply...");
        return;
    }
    session.fileNumber = slot + 1;
    const FindData data = session.queue[slot]->wire();
    session.send(PEER_FILE_INFO, data.bytes, FIND_DATA_SIZE);
}

void OnPeerMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (message.type == PEER_LIST_REQUEST) {
        SetStatus(window, "Sending file list to user...");
        session.fileNumber = 0;
        SendNextListEntry(window, session);
    } else if (message.type == PEER_FILE_INFO) {
        SendNextListEntry(window, session);
    }
}

void OnAccepted(HWND window, TransferSession* session)
{
    session->fileNumber = 0;
    Close(window, session, OpenTransferWindow(session) == nullptr);
}

void ShowFilesMenu(HWND window)
{
    HMENU menu = LoadMenuA(ParleyInstance(), MAKEINTRESOURCEA(IDM_FILES));
    if (!menu)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
    DestroyMenu(menu);
}

// The answer goes back to the receive loop: non-zero once the dialog closed.
LRESULT OnCommand(HWND window, TransferSession& session, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDB_SEND_SEND:
        OnSend(window, session);
        return 0;
    case IDB_SEND_ADD:
        AddFromOpenDialog(window, session);
        return 0;
    case IDB_SEND_DELETE:
        DeleteSelectedFiles(window, session);
        return 0;
    case IDB_SEND_SAVE:
        SaveFileList(window, session);
        return 0;
    case IDB_SEND_LOAD:
        LoadFileList(window, session, true);
        ShowQueueTotals(window, session);
        return 0;
    case IDB_SEND_OPTIONS:
        ShowFileOptions(window);
        return 0;
    case PEER_FILE_DECLINE:
        ShowNotice(TITLE, "Your file transfer was declined.", "File");
        Close(window, &session, true);
        return 1;
    case PEER_FILE_ACCEPT:
        OnAccepted(window, &session);
        return 1;
    case IDCANCEL:
        Close(window, &session, true);
        return 1;
    default:
        return 0;
    }
}

LRESULT OnNotify(HWND window, TransferSession& session, const NMHDR* header)
{
    if (header->idFrom == IDE_FILES_DESCRIPTION && header->code == EN_MSGFILTER) {
        const auto* filter = reinterpret_cast<const MSGFILTER*>(header);
        return FilterSendingBoxKey(window, filter->msg, filter->wParam, IDB_SEND_SEND) ? 1 : 0;
    }
    if (header->idFrom != IDL_FILES_QUEUE)
        return 0;
    if (header->code == NM_RCLICK)
        ShowFilesMenu(window);
    else
        session.view->onNotify(header, session);
    return 0;
}

} // namespace

void OpenSendFilesDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow)
{
    auto* session = new TransferSession;
    session->peer = peer;
    session->ownNumber = ownNumber;
    session->mainWindow = mainWindow;
    if (!OpenParleyDialog(IDD_SEND_FILES, session))
        delete session;
}

LRESULT CALLBACK SendFilesDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<TransferSession*>(lParam));
        return 0;
    }
    TransferSession* session = TransferSessionOf(window);
    if (!session)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_TIMER:
        if (wParam == START_TIMER)
            OnStartTimer(window, *session);
        return 0;
    case WM_COMMAND:
        return OnCommand(window, *session, wParam);
    case WM_NOTIFY:
        return OnNotify(window, *session, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PARLEY_ENTER:
        if (wParam == ENTER_CTRL)
            OnSend(window, *session);
        return 0;
    case WM_PARLEY_RESULT:
        OnConnectResult(window, *session, wParam, lParam);
        return 0;
    case WM_PARLEY_PEER:
        OnPeerMessage(window, *session, *reinterpret_cast<const PACKET_DATA*>(wParam));
        return 0;
    case WM_PARLEY_EVENT:
        HandleSocketEvent(window, session->link.get(), lParam, false);
        return 0;
    case WM_CLOSE:
    case WM_PARLEY_CLOSE:
        Close(window, session, true);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
