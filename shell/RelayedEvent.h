// Server message 1330: an event the server stored and forwards. Its payload
// is the event header, four bytes the client skips, then the event payload;
// the contact list takes the header and payload joined as one event block.
// Window-free: these bytes come from the server.
#pragma once

#include <cstddef>
#include <string>

// The event block, or empty when the message is shorter than the header and
// skipped bytes or than the payload length its header announces.
std::string UnpackRelayedEvent(const char* payload, size_t length);
