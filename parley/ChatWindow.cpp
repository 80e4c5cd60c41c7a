#include "ChatWindow.h"

#include <richedit.h>

#include <cstdio>
#include <string>

#include "ChatKeys.h"
#include "ChatSession.h"
#include "ChatSounds.h"
#include "ParleyMessages.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "PeerMessages.h"
#include "RichBox.h"
#include "UserText.h"
#include "codes.h"
#include "facade.h"
#include "iconpack.h"

namespace {

const int CHAT_TWIPS = 200;
const int STATUS_HEIGHT = 14;
const int CORNER = 16;

ChatSession* SessionOf(HWND window)
{
    DLG_WINDOW_STRUCT* record = DW_FindDlg(window);
    return record ? static_cast<ChatSession*>(record->user) : nullptr;
}

void SetStatus(const ChatSession& session, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, NickOf(session.peer).c_str());
    SetDlgItemTextA(session.window, IDT_CHAT_STATUS, text);
}

void Layout(HWND window, int width, int height)
{
    const int middle = height / 2;
    const int half = middle - STATUS_HEIGHT / 2;
    MoveWindow(GetDlgItem(window, IDE_CHAT_TYPING), 0, 0, width, half, TRUE);
    MoveWindow(GetDlgItem(window, IDT_CHAT_STATUS), 0, half, width, STATUS_HEIGHT, TRUE);
    MoveWindow(GetDlgItem(window, IDE_CHAT_PEER), 0, middle + STATUS_HEIGHT / 2, width, half, TRUE);
    RECT bounds;
    GetWindowRect(window, &bounds);
    HRGN shape = CreateRoundRectRgn(0, -2, bounds.right - bounds.left + 1, bounds.bottom - bounds.top, CORNER, CORNER);
    if (shape && !SetWindowRgn(window, shape, TRUE))
        DeleteObject(shape);
}

void OnInit(HWND window, ChatSession* session)
{
    session->window = window;
    DW_NewDlg(window, session, nullptr, nullptr);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Chat")));
    SetUpRichBox(GetDlgItem(window, IDE_CHAT_TYPING), CHAT_TWIPS, true);
    SetUpRichBox(GetDlgItem(window, IDE_CHAT_PEER), CHAT_TWIPS, false);
    char title[64];
    std::snprintf(title, sizeof title, "[NUV] Chatting with %s", NickOf(session->peer).c_str());
    SetWindowTextA(window, title);
    session->link.reset(new SocketLink(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
    session->link->setSocket(session->socket);
    session->link->reselect(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT);
    session->sleeping = false;
    SetForegroundWindow(window);
    DW_Center(window, true);
    SetStatus(*session, "%s");
    RECT client;
    GetClientRect(window, &client);
    Layout(window, client.right, client.bottom);
}

void Close(HWND window, ChatSession* session)
{
    delete session; // its link closes the connection
    DW_CloseDlg(window);
    DestroyWindow(window);
}

void OnPeerKey(ChatSession& session, LPARAM payload)
{
    const PACKET_DATA& message = HeldMessageOf(payload);
    KeyStroke key;
    if (!ParseKeyPayload(message.data, message.length, &key))
        return;
    if (session.sleeping) {
        session.sleeping = false;
        ShowWindow(session.window, SW_RESTORE);
        SetForegroundWindow(session.window);
    }
    ShowPeerKey(GetDlgItem(session.window, IDE_CHAT_PEER), key);
}

void OnPeerClosed(ChatSession& session)
{
    SetStatus(session, "%s (User Disconnected)");
    ShowNotice("(NUV) Chat", "Other party has closed connection.", "Chat");
}

void OnTypingFocus(ChatSession& session, WORD notification)
{
    if (notification == EN_SETFOCUS)
        session.Send(PEER_BACK);
    else if (notification == EN_KILLFOCUS)
        session.Send(PEER_AWAY);
}

void OnCommand(HWND window, ChatSession& session, WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDE_CHAT_TYPING:
        OnTypingFocus(session, HIWORD(wParam));
        return;
    case PEER_KEY:
        OnPeerKey(session, lParam);
        return;
    case PEER_AWAY:
        SetStatus(session, "%s (Away)");
        return;
    case PEER_BACK:
        SetStatus(session, "%s");
        return;
    case PEER_SLEEP:
        SetStatus(session, "%s (Sleep Mode)");
        return;
    case PEER_BEEP:
        PlayBeep();
        return;
    case CMD_PEER_CLOSED:
        OnPeerClosed(session);
        return;
    case IDCANCEL:
        Close(window, &session);
        return;
    default:
        return;
    }
}

LRESULT OnNotify(ChatSession& session, const NMHDR* header)
{
    if (header->idFrom != IDE_CHAT_TYPING || header->code != EN_MSGFILTER)
        return 0;
    const auto* filter = reinterpret_cast<const MSGFILTER*>(header);
    return FilterTypingKey(session, header->hwndFrom, filter->msg, filter->wParam, filter->lParam) ? 1 : 0;
}

} // namespace

HWND OpenChatWindow(const USER_INFO_STRUCT& peer, unsigned socket)
{
    auto* session = new ChatSession;
    session->peer = peer;
    session->socket = socket;
    HWND window = OpenParleyDialog(IDD_CHAT, session);
    if (!window) {
        if (socket != 0 && socket != INVALID_SOCKET)
            closesocket(socket);
        delete session;
    }
    return window;
}

LRESULT CALLBACK ChatWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<ChatSession*>(lParam));
        return 0;
    }
    ChatSession* session = SessionOf(window);
    if (!session)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        Layout(window, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*session, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
        OnCommand(window, *session, wParam, lParam);
        return 0;
    case WM_PARLEY_EVENT:
        HandleSocketEvent(window, session->link.get(), lParam, true);
        return 0;
    case WM_CLOSE:
    case WM_PARLEY_CLOSE:
        Close(window, session);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
