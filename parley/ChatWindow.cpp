/*
 * Runs the chat dialog: a typing box on top, a status line, and the peer's box below. ChatWindow
 * owns a ChatSession, whose SocketLink turns the socket's results and events into WM_PARLEY_RESULT
 * and WM_PARLEY_EVENT messages for this window. Peer messages reach onCommand under their type
 * ids, and for PEER_KEY the held message comes in the control argument. They update the status
 * line or the peer box. OpenChatWindow creates the dialog; when no window results, it closes the
 * socket and deletes the object itself.
 */
#include "ChatWindow.h"

#include <richedit.h>

#include <cstdio>
#include <string>

#include "ChatKeys.h"
#include "ChatSession.h"
#include "ChatSounds.h"
#include "GdiHandles.h"
#include "OwnedSocket.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "PeerDialog.h"
#include "PeerMessages.h"
#include "RichBox.h"
#include "UserText.h"
#include "codes.h"
#include "facade.h"
#include "iconpack.h"

namespace {

// The text size of both boxes, in twips (200 twips is 10 points).
const int CHAT_TWIPS = 200;
const int STATUS_HEIGHT = 14;
const int CORNER = 16;

void SetStatus(const ChatSession& session, const char* format)
{
    // 64 bytes: snprintf cuts a long nickname rather than overflowing.
    char text[64];
    std::snprintf(text, sizeof text, format, NickOf(session.peer).c_str());
    SetDlgItemTextA(session.window, IDT_CHAT_STATUS, text);
}

void Layout(HWND window, int width, int height)
{
    // Example: a height of 300 gives middle 150 and half 143, so the typing box spans 0-143, the
    // status 143-157 and the peer box 157-300.
    const int middle = height / 2;
    const int half = middle - STATUS_HEIGHT / 2;
    MoveWindow(GetDlgItem(window, IDE_CHAT_TYPING), 0, 0, width, half, TRUE);
    MoveWindow(GetDlgItem(window, IDT_CHAT_STATUS), 0, half, width, STATUS_HEIGHT, TRUE);
    MoveWindow(GetDlgItem(window, IDE_CHAT_PEER), 0, middle + STATUS_HEIGHT / 2, width, half, TRUE);
    RECT bounds;
    GetWindowRect(window, &bounds);
    // The window is given a rounded outline with 16-pixel corners, rebuilt on every resize from
    // the window rect rather than the client size.
    GiveWindowRegion(window, GdiObject<HRGN>(CreateRoundRectRgn(0, -2, bounds.right - bounds.left + 1,
                                                                bounds.bottom - bounds.top, CORNER, CORNER)));
}

void OnPeerKey(ChatSession& session, LPARAM payload)
{
    const PACKET_DATA& message = HeldMessageOf(payload);
    KeyStroke key;
    // A payload that does not parse is dropped without notice.
    if (!ParseKeyPayload(message.data, message.length, &key))
        return;
    // A window put to sleep with Ctrl+S comes back, and to the front, at the peer's next key.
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

// The window owns its session, and through it the connection.
class ChatWindow final : public PeerDialog {
public:
    // The socket is only stored here; it is handed to the link in onInit.
    ChatWindow(const USER_INFO_STRUCT& peer, SOCKET socket)
    {
        session_.peer = peer;
        session_.socket = socket;
    }

private:
    bool onInit() override;
    Reply onCommand(WORD id, WORD code, HWND control) override;
    Reply onNotify(NMHDR& header) override;
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    ChatSession session_;
};

bool ChatWindow::onInit()
{
    HWND window = this->window();
    session_.window = window;
    // Registers the dialog with the window layer, with this object as the record's user state.
    DW_NewDlg(window, this, nullptr, nullptr);
    // The icon is set on the class, so it applies to every window of that class.
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(DR_Icon("Chat")));
    SetUpRichBox(GetDlgItem(window, IDE_CHAT_TYPING), CHAT_TWIPS, true);
    SetUpRichBox(GetDlgItem(window, IDE_CHAT_PEER), CHAT_TWIPS, false);
    char title[64];
    std::snprintf(title, sizeof title, "[NUV] Chatting with %s", NickOf(session_.peer).c_str());
    SetWindowTextA(window, title);
    // The link is created for this window's two messages, given the socket, and selected again
    // once the socket is set to send without delay.
    session_.link.reset(new SocketLink(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT));
    session_.link->setSocket(session_.socket);
    SendWithoutDelay(session_.socket);  // each key is a few bytes the peer waits to see
    session_.link->reselect(window, WM_PARLEY_RESULT, WM_PARLEY_EVENT);
    session_.sleeping = false;
    SetForegroundWindow(window);
    DW_Center(window, true);
    SetStatus(session_, "%s");
    RECT client;
    GetClientRect(window, &client);
    // The first layout comes from the client size; later layouts come through WM_SIZE.
    Layout(window, client.right, client.bottom);
    return true;
}

DialogBase::Reply ChatWindow::onCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case IDE_CHAT_TYPING:
        // The typing box's notifications carry EN_SETFOCUS or EN_KILLFOCUS in `code`, and those
        // are told to the peer.
        SendTypingFocus(session_.link.get(), code);
        break;
    case PEER_KEY:
        // For a peer key, the held message arrives in the control argument.
        OnPeerKey(session_, reinterpret_cast<LPARAM>(control));
        break;
    case PEER_AWAY:
        SetStatus(session_, "%s (Away)");
        break;
    case PEER_BACK:
        SetStatus(session_, "%s");
        break;
    case PEER_SLEEP:
        SetStatus(session_, "%s (Sleep Mode)");
        break;
    case PEER_BEEP:
        PlayBeep();
        break;
    case CMD_PEER_CLOSED:
        OnPeerClosed(session_);
        break;
    case IDCANCEL:
        close();
        break;
    default:
        break;
    }
    // Every command returns 0, handled or not.
    return 0;
}

DialogBase::Reply ChatWindow::onNotify(NMHDR& header)
{
    const MSGFILTER* key = BoxKeyEvent(header, IDE_CHAT_TYPING);
    // 1 keeps the key from the typing box; the session is passed so that the hot keys work.
    return key && FilterTypingKey(window(), session_.link.get(), *key, &session_) ? 1 : 0;
}

DialogBase::Reply ChatWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Layout(window(), LOWORD(lParam), HIWORD(lParam));
        return 0;
    default:
        // Everything else, the link's messages included, goes to the base's link handling.
        return onLinkMessage(message, lParam, session_.link.get(), true);
    }
}

}  // namespace

HWND OpenChatWindow(const USER_INFO_STRUCT& peer, SOCKET socket)
{
    // On success the dialog keeps the object; it is deleted here only when no window was made.
    auto* chat = new ChatWindow(peer, socket);
    HWND window = OpenParleyDialog(IDD_CHAT, chat);
    if (!window) {
        // No window took the connection over.
        OwnedSocket(socket != 0 ? socket : INVALID_SOCKET).reset();
        delete chat;
    }
    return window;
}
