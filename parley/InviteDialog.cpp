#include "InviteDialog.h"

#include <richedit.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ChatKeys.h"
#include "ChatWindow.h"
#include "ParleyMessages.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "RichBox.h"
#include "SocketLink.h"
#include "UserText.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int INVITE_TWIPS = 180;
const int SUBJECT_LIMIT = 1500;
const COLORREF GREY = RGB(128, 128, 128);
const char TITLE[] = "(NUV) Chat";

struct InviteSession {
    USER_INFO_STRUCT peer;
    unsigned long ownNumber = 0;
    HWND mainWindow = nullptr;
    std::unique_ptr<SocketLink> link; // null until Invite is pressed
};

InviteSession* SessionOf(HWND window)
{
    DLG_WINDOW_STRUCT* record = DW_FindDlg(window);
    return record ? static_cast<InviteSession*>(record->user) : nullptr;
}

void OnInit(HWND window, InviteSession* session)
{
    HWND subject = GetDlgItem(window, IDE_INVITE_SUBJECT);
    SetFocus(subject);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Chat")));
    SetUpRichBox(subject, INVITE_TWIPS, true);
    DW_NewDlg(window, session, nullptr, nullptr);
    SetForegroundWindow(window);
    DW_Center(window, true);
    const std::string nick = NickOf(session->peer);
    char text[96];
    std::snprintf(text, sizeof text, "(NUV) Send Chat Invitation To: %s (%ld)", nick.c_str(),
                  static_cast<long>(session->peer.userNumber));
    SetWindowTextA(window, text);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(session->peer.userNumber));
    SetDlgItemTextA(window, IDT_INVITE_NUMBER, text);
    SetDlgItemTextA(window, IDT_INVITE_NICK, nick.c_str());
    SendMessageA(subject, EM_EXLIMITTEXT, 0, SUBJECT_LIMIT);
    SetDlgItemTextA(window, IDT_INVITE_STATUS, "Enter a subject and hit 'Invite'...");
}

void Close(HWND window, InviteSession* session)
{
    delete session; // a link still held closes the connection
    DW_CloseDlg(window);
    DestroyWindow(window);
}

void OnInvite(HWND window, InviteSession& session)
{
    HWND subject = GetDlgItem(window, IDE_INVITE_SUBJECT);
    if (!IsWindowEnabled(subject))
        return;
    EnableWindow(subject, FALSE);
    EnableWindow(GetDlgItem(window, IDB_INVITE), FALSE);
    SetRichBoxBackground(subject, GREY);
    SetDlgItemTextA(window, IDT_INVITE_STATUS, "Connecting to user...");
    in_addr address;
    address.s_addr = session.peer.address;
    session.link.reset(new SocketLink(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
    session.link->connect(inet_ntoa(address), PORT_PEER);
}

void OnConnectResult(HWND window, InviteSession& session, WPARAM code, LPARAM socket)
{
    // A failed connect carries the error code, not a socket: never close it.
    if (code < DS_CONNECTED) {
        ShowNotice(TITLE, "Could not connect. User has gone offline.", "Chat");
        Close(window, &session);
        return;
    }
    session.link->setSocket(static_cast<unsigned>(socket));
    std::string subject = WindowText(GetDlgItem(window, IDE_INVITE_SUBJECT));
    if (subject.size() > static_cast<size_t>(SUBJECT_LIMIT))
        subject.resize(SUBJECT_LIMIT);
    SetDlgItemTextA(window, IDT_INVITE_STATUS, "Sent Chat Invite. Waiting for Reply...");
    session.link->postFirst(PEER_CHAT_INVITE, subject.c_str(), static_cast<int>(subject.size() + 1),
                            session.ownNumber, 0);
}

void OnAccepted(HWND window, InviteSession& session)
{
    const unsigned socket = session.link->socket();
    session.link->setSocket(0); // the chat window takes the connection over
    OpenChatWindow(session.peer, socket);
    Close(window, &session);
}

// The answer goes back to the receive loop: non-zero once the dialog closed.
LRESULT OnCommand(HWND window, InviteSession& session, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDB_INVITE:
        OnInvite(window, session);
        return 0;
    case PEER_CHAT_DECLINE:
        ShowNotice(TITLE, "Your chat invitation was declined.", "Chat");
        Close(window, &session);
        return 1;
    case PEER_CHAT_ACCEPT:
        OnAccepted(window, session);
        return 1;
    case IDCANCEL:
        Close(window, &session);
        return 1;
    default:
        return 0;
    }
}

LRESULT OnNotify(HWND window, const NMHDR* header)
{
    if (header->idFrom != IDE_INVITE_SUBJECT || header->code != EN_MSGFILTER)
        return 0;
    const auto* filter = reinterpret_cast<const MSGFILTER*>(header);
    return FilterSendingBoxKey(window, filter->msg, filter->wParam, IDB_INVITE) ? 1 : 0;
}

} // namespace

void OpenInviteDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow)
{
    auto* session = new InviteSession;
    session->peer = peer;
    session->ownNumber = ownNumber;
    session->mainWindow = mainWindow;
    if (!OpenParleyDialog(IDD_INVITE, session))
        delete session;
}

LRESULT CALLBACK InviteDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<InviteSession*>(lParam));
        return 0;
    }
    InviteSession* session = SessionOf(window);
    if (!session)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        return OnCommand(window, *session, wParam);
    case WM_NOTIFY:
        return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PARLEY_ENTER:
        if (wParam == ENTER_CTRL)
            OnInvite(window, *session);
        return 0;
    case WM_PARLEY_RESULT:
        OnConnectResult(window, *session, wParam, lParam);
        return 0;
    case WM_PARLEY_EVENT:
        HandleSocketEvent(window, session->link.get(), lParam, false);
        return 0;
    case WM_CLOSE:
        Close(window, session);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
