// The payloads of the chat's peer messages and the routing of every peer
// message to its window message. No windows here: the bytes come from
// another machine and are checked natively as well as under Wine.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"

// A pasted text longer than this would push PEER_KEY past 2040 bytes.
const int MAX_KEY_TEXT = 2031;

// What a window is told about a received peer message.
enum class PeerRoute {
    Reply,     // WM_COMMAND with the type; the window's answer ends the receive loop
    Notice,    // WM_COMMAND with the type and the payload's address
    Transfer,  // the peer message 1031 with the whole held message
    Drop,      // not ours: no effect
};

PeerRoute RouteOf(uint16_t type);

struct KeyStroke {
    uint32_t count;  // characters the sender's key translated to: 0, 1 or 2
    std::string text;
};

// PEER_KEY's payload: count, text with its NUL, four bytes of no meaning.
std::string BuildKeyPayload(uint32_t count, const std::string& text);

// False for a payload that cannot come from a sound sender: too short for the
// count, a text without its NUL inside the payload, or a count larger than
// the payload could describe.
bool ParseKeyPayload(const char* payload, size_t length, KeyStroke* out);

// What the receiving chat window does with a key, by its first character.
enum class KeyEffect { None, DeleteLast, NewLine, Append };
KeyEffect EffectOf(const KeyStroke& key);

// The subject of a received invitation (an event block: header, payload),
// cut at its NUL or at the payload's end, whichever comes first.
std::string InviteSubject(const char* block);
