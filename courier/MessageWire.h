// The bytes courier puts on the wire and reads back: the relay request that
// nuvd stores and forwards, and the event blocks the contact list hands over.
// No windows here, so the native tree tests it too.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"

enum : int {
    // The text and its NUL must fit the payload of one event block.
    MESSAGE_MAX_TEXT = EVENT_MAX_STORED_PAYLOAD - 1,
};

// A message's event block: sender, the sender's stamp of the message, the
// text and its NUL. Both roads carry the same block, so that a receiver
// that gets it by both recognises the second copy. Empty when the text does
// not fit one event.
std::string BuildMessageBlock(uint32_t sender, FILETIME_RAW stamp, const std::string& text);

// Payload of SERVER_RELAY: the addressee's number, then the message's event
// block. Empty when the text does not fit one event.
std::string BuildRelayRequest(uint32_t addressee, uint32_t sender, FILETIME_RAW stamp, const std::string& text);

// A stamp for the next message: the sending time (UTC, 100 ns ticks), made
// later than `last` when the clock has not moved on or went back, so that
// no two messages of a run share one.
FILETIME_RAW NextMessageStamp(FILETIME_RAW now, FILETIME_RAW last);

struct ReceivedMessage {
    uint16_t type = 0;
    uint32_t sender = 0;
    FILETIME_RAW time = {};
    bool readable = false;  // false when there is no block or its length is impossible
    std::string text;
};

// Reads a message or system message block. Never reads past the header when
// the length is over the bound, nor past the announced length otherwise: a
// text without its NUL ends where the payload ends.
ReceivedMessage ReadMessageBlock(const char* block);
