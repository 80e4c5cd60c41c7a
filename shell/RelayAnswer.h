// Server message 1405: the server's answer to a relay request (1400). Its
// payload is the addressee's number and a status, 32 bits each. Status 0
// (delivering) and 1 (stored) accept the message and end there; any other
// status refuses it and is followed by a NUL-terminated text for the user
// that says why. Window-free: these bytes come from the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RelayAnswer {
    bool readable = false;  // false when the payload is shorter than the two numbers
    uint32_t addressee = 0;
    uint32_t status = 0;
    bool accepted = false;
    // For a refusal: the server's text, with control characters made spaces
    // and at most kMaxReason characters; a text of our own when it sent none.
    std::string reason;
};

constexpr size_t kMaxReason = 300;

RelayAnswer ReadRelayAnswer(const char* payload, size_t length);
