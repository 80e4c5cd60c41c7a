// Server message 1330: an event the server stored and forwards. Its payload
// is the event header, four bytes that name the stored message, then the
// event payload; the contact list takes the header and payload joined as one
// event block. Once the block is on disk the client sends the four bytes
// back (SERVER_EVENT_RECEIVED) and the server forgets the message.
// Window-free: these bytes come from the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The event block, or empty when the message is shorter than the header and
// skipped bytes or than the payload length its header announces.
std::string UnpackRelayedEvent(const char* payload, size_t length);

// The four bytes after the header that name the message, as the server
// wants them back; false when the message is too short to hold them.
bool RelayedEventName(const char* payload, size_t length, uint32_t& name);
