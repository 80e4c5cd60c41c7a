// The typing box's keys: the hot keys, and every other key-down sent to the
// peer as PEER_KEY.
#pragma once

#include <windows.h>

struct ChatSession;

// EN_MSGFILTER of the typing box; true swallows the key.
bool FilterTypingKey(ChatSession& session, HWND typingBox, UINT message, WPARAM key, LPARAM keyData);
