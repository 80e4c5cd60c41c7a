// The typing box's keys: the hot keys, and every other key-down sent to the
// peer as PEER_KEY.
#pragma once

#include <windows.h>

class SocketLink;
struct ChatSession;
struct KeyStroke;

// EN_MSGFILTER of the typing box; true swallows the key.
bool FilterTypingKey(ChatSession& session, HWND typingBox, UINT message, WPARAM key, LPARAM keyData);

// A key-down of a typing box sent to the peer as PEER_KEY (Ctrl+V sends the
// clipboard's text instead, refused over the limit).
void SendKeyStroke(HWND window, SocketLink* link, WPARAM key, LPARAM keyData);

// A received PEER_KEY shown in the peer's box.
void ShowPeerKey(HWND peerBox, const KeyStroke& key);

// In a text box that sends (invitation subject, file description): Ctrl+Enter
// sends the enter message to `dialog` and Tab moves to `sendButton`. True
// when the key is kept from the box.
bool FilterSendingBoxKey(HWND dialog, UINT message, WPARAM key, int sendButton);
