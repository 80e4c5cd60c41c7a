/*
 * Turns key events of rich-edit boxes into peer messages and shows the peer's keys.
 * FilterTypingKey reads the keyboard once per key. With Ctrl held, it lets Ctrl+G and Ctrl+S fire
 * as hot keys through a process-wide gate. Otherwise it translates the key, or takes the
 * clipboard's text on Ctrl+V, into a PEER_KEY payload posted over the link. SendTypingFocus
 * reports the box's focus changes, ShowPeerKey applies a received stroke to the peer box, and
 * FilterSendingBoxKey handles Ctrl+Enter and Tab in boxes that send.
 */
#include "ChatKeys.h"

#include <string>

#include "ChatSession.h"
#include "ChatSounds.h"
#include "HotKeyGate.h"
#include "PeerConnection.h"
#include "ParleyMessages.h"
#include "PeerMessages.h"
#include "RichBox.h"
#include "SocketLink.h"
#include "codes.h"

namespace {

// One stamp for every chat window of the process.
HotKeyGate g_hotKeys;

bool Held(int virtualKey)
{
    // The high bit of GetKeyState is set while the key is down.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// Each look at the keyboard state is a trip to the system: a key's handling
// reads it once.
struct KeyboardState {
    BYTE keys[256];
    KeyboardState() { GetKeyboardState(keys); }
    bool held(int virtualKey) const { return (keys[virtualKey] & 0x80) != 0; }
};

bool TryHotKey(ChatSession& session, WPARAM key)
{
    // Only G and S are hot keys; any other key falls through and is sent as a keystroke.
    if (key != 'G' && key != 'S')
        return false;
    // When the gate refuses, false lets the key go to the peer as an ordinary key.
    if (!g_hotKeys.TryFire(GetTickCount()))
        return false;
    if (key == 'G') {
        PlayBeep();
        session.Send(PEER_BEEP);
    } else {
        // Marked sleeping so that the peer's next key restores the window (see OnPeerKey in the
        // chat window).
        session.sleeping = true;
        ShowWindow(session.window, SW_MINIMIZE);
        session.Send(PEER_SLEEP);
    }
    return true;
}

bool ReadClipboardText(HWND owner, std::string* text)
{
    // With no text on the clipboard, or when it cannot be opened, `text` keeps what it already
    // held.
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner))
        return false;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* locked = static_cast<const char*>(GlobalLock(data))) {
            // The block may be larger than the text; never read past it.
            const SIZE_T size = GlobalSize(data);
            SIZE_T length = 0;
            // Stops at the first NUL or at the block's end, whichever comes first.
            while (length < size && locked[length])
                ++length;
            text->assign(locked, length);
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

void SendKeyWithState(HWND window, SocketLink* link, WPARAM key, LPARAM keyData, const KeyboardState& state)
{
    WORD translated = 0;
    // ToAscii takes the scan code from bits 16-23 of the key data; a negative count (a dead key)
    // is treated as no character.
    int count = ToAscii(static_cast<UINT>(key), (keyData >> 16) & 0xFF, state.keys, &translated, 0);
    if (count < 0)
        count = 0;
    std::string text;
    if (count > 0)
        text.assign(1, static_cast<char>(translated & 0xFF));
    // Ctrl+V replaces the typed character with the clipboard text, while count stays as ToAscii
    // returned it.
    if (key == 'V' && state.held(VK_CONTROL))
        ReadClipboardText(window, &text);
    // Over MAX_KEY_TEXT the user is told and nothing is sent, not even the key itself.
    if (text.size() > static_cast<size_t>(MAX_KEY_TEXT)) {
        ShowNotice("(NUV) Chat", "Can't paste more than 2KB.", "Chat");
        return;
    }
    const std::string payload = BuildKeyPayload(static_cast<uint32_t>(count), text);
    // Without a link the payload is built but not sent.
    if (link)
        link->post(PEER_KEY, payload.data(), static_cast<int>(payload.size()));
}

}  // namespace

const MSGFILTER* BoxKeyEvent(const NMHDR& header, int boxId)
{
    // A MSGFILTER begins with its NMHDR, so the header's address is also the event's.
    if (header.idFrom != static_cast<UINT_PTR>(boxId) || header.code != EN_MSGFILTER)
        return nullptr;
    return reinterpret_cast<const MSGFILTER*>(&header);
}

bool FilterTypingKey(HWND window, SocketLink* link, const MSGFILTER& event, ChatSession* hotKeys)
{
    if (event.msg != WM_KEYDOWN)
        return false;
    const KeyboardState state;
    // Hot keys need Ctrl held and a session; a fired hot key is swallowed, so the box never sees
    // it.
    if (hotKeys && state.held(VK_CONTROL) && TryHotKey(*hotKeys, event.wParam))
        return true;
    SendKeyWithState(window, link, event.wParam, event.lParam, state);
    // The caret is moved before the box handles the key-down, so the typed character lands at the
    // end.
    MoveCaretToEnd(event.nmhdr.hwndFrom);
    // False lets the box handle the key as well.
    return false;
}

void SendTypingFocus(SocketLink* link, WORD notification)
{
    if (!link)
        return;
    if (notification == EN_SETFOCUS)
        link->post(PEER_BACK, nullptr, 0);
    else if (notification == EN_KILLFOCUS)
        link->post(PEER_AWAY, nullptr, 0);
}

void ShowPeerKey(HWND peerBox, const KeyStroke& key)
{
    // EffectOf decides what the stroke does: delete the last character, break the line, append its
    // text, or nothing.
    switch (EffectOf(key)) {
    case KeyEffect::DeleteLast:
        DeleteLastInRichBox(peerBox);
        break;
    case KeyEffect::NewLine:
        AppendToRichBox(peerBox, "\r\n");
        break;
    case KeyEffect::Append:
        AppendToRichBox(peerBox, key.text);
        break;
    case KeyEffect::None:
        break;
    }
}

bool FilterSendingBoxKey(HWND dialog, const MSGFILTER& event, int sendButton)
{
    const UINT message = event.msg;
    const WPARAM key = event.wParam;
    // Ctrl+Enter shows up both as the key-down and as the character it produces (LF or CR); both
    // are caught.
    const bool ctrlEnter = Held(VK_CONTROL) && ((message == WM_KEYDOWN && key == VK_RETURN) ||
                                                (message == WM_CHAR && (key == '\n' || key == '\r')));
    const bool tab = (message == WM_KEYDOWN && key == VK_TAB) || (message == WM_CHAR && key == '\t');
    // The character each key-down produces is kept from the box as well.
    if (ctrlEnter && message == WM_KEYDOWN)
        SendMessageA(dialog, WM_PARLEY_ENTER, ENTER_CTRL, 0);
    if (tab && message == WM_KEYDOWN)
        SetFocus(GetDlgItem(dialog, sendButton));
    // Both messages of each combination are kept from the box, but the action runs only on the
    // key-down, so it runs once.
    return ctrlEnter || tab;
}
