// Store and forward: the answer nuvd gives to SERVER_RELAY.
#pragma once

#include <cstdint>

// Payload of SERVER_RELAY_RESULT: the addressee, then one of these.
enum RelayStatus : uint32_t {
    RELAY_DELIVERING = 0,    // accepted; the addressee is online and gets it now
    RELAY_STORED = 1,        // accepted; kept until the addressee's next login
    RELAY_NO_SUCH_USER = 2,
    RELAY_INVALID_EVENT = 3, // wrong type, inconsistent length, too long, unterminated text
    RELAY_MAILBOX_FULL = 4,
};

#pragma pack(push, 1)
struct RelayResult {
    uint32_t addressee;
    uint32_t status;
};
#pragma pack(pop)
static_assert(sizeof(RelayResult) == 8, "RelayResult layout");
