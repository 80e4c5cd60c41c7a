// The keys of the boxes the user types into: a typing box's keys and focus
// sent to the peer (a chat's also its hot keys), and the keys of a box that
// sends an offer.
#pragma once

#include <windows.h>
#include <richedit.h>

class SocketLink;
struct ChatSession;
struct KeyStroke;

// The key event of an EN_MSGFILTER from the box `boxId`; null for any other
// notification.
const MSGFILTER* BoxKeyEvent(const NMHDR& header, int boxId);

// A key event of a typing box of `window`: each key-down goes to the peer
// over `link` as PEER_KEY (Ctrl+V sends the clipboard's text instead,
// refused over the limit) and the caret to the box's end. A chat hands its
// session for its hot keys, Ctrl+G and Ctrl+S, which then go as a beep and
// as sleep instead of as keys. True swallows the key.
bool FilterTypingKey(HWND window, SocketLink* link, const MSGFILTER& event, ChatSession* hotKeys);

// The typing box's focus, told to the peer: back when the box has it, away
// when it lost it.
void SendTypingFocus(SocketLink* link, WORD notification);

// A received PEER_KEY shown in the peer's box.
void ShowPeerKey(HWND peerBox, const KeyStroke& key);

// In a text box that sends (invitation subject, file description): Ctrl+Enter
// sends the enter message to `dialog` and Tab moves to `sendButton`. True
// when the key is kept from the box.
bool FilterSendingBoxKey(HWND dialog, const MSGFILTER& event, int sendButton);
