// Store and forward: the answer nuvd gives to SERVER_RELAY.
#pragma once

#include <cstdint>

// Payload of SERVER_RELAY_RESULT: the addressee, then one of these. An
// accepted request is answered with these 8 bytes alone; a refusal adds a
// NUL-terminated text for the user that says why (docs/protocol.md).
enum RelayStatus : uint32_t {
    RELAY_DELIVERING = 0,  // accepted; the addressee is online and gets it now
    RELAY_STORED = 1,      // accepted; kept until the addressee's next login
    RELAY_NO_SUCH_USER = 2,
    RELAY_INVALID_EVENT = 3,  // wrong type, inconsistent length, too long, unterminated text
    RELAY_MAILBOX_FULL = 4,   // the addressee has too many undelivered messages
    RELAY_SENDER_FULL = 5,    // ... or too many from this sender
    RELAY_TOO_FAST = 6,       // the sender sent too many in the last minute
    RELAY_NOT_OPERATOR = 7,   // system messages are for operator accounts
    RELAY_WRONG_SENDER = 8,   // the event names a sender other than the session's account
};

#pragma pack(push, 1)
struct RelayResult {
    uint32_t addressee;
    uint32_t status;
};
#pragma pack(pop)
static_assert(sizeof(RelayResult) == 8, "RelayResult layout");
