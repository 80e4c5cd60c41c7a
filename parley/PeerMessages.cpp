/*
 * Maps peer message types to their route, and builds and checks the PEER_KEY payload: a four-byte
 * count with the low byte first, then the text, its NUL and four trailing zero bytes.
 * ParseKeyPayload trusts only what lies inside the given length, and EffectOf decides from the
 * parsed key what the chat box does.
 */
#include "PeerMessages.h"

#include <algorithm>
#include <cstring>

#include "codes.h"

namespace {
const size_t COUNT_SIZE = 4;
const size_t TRAILER_SIZE = 4;
}  // namespace

PeerRoute RouteOf(uint16_t type)
{
    switch (type) {
    case PEER_FILE_DECLINE:
    case PEER_FILE_ACCEPT:
    case PEER_CHAT_DECLINE:
    case PEER_CHAT_ACCEPT:
        return PeerRoute::Reply;
    case PEER_KEY:
    case PEER_AWAY:
    case PEER_BACK:
    case PEER_BEEP:
    case PEER_SLEEP:
        return PeerRoute::Notice;
    case PEER_FILE_HEADER:
    case PEER_FILE_BLOCK:
    case PEER_FILE_LAST:
    case PEER_FILE_SKIP:
    case PEER_FILE_INFO:
    case PEER_ALL_SENT:
    case PEER_LIST_REQUEST:
    case PEER_FILE_ERROR:
        return PeerRoute::Transfer;
    default:
        return PeerRoute::Drop;
    }
}

std::string BuildKeyPayload(uint32_t count, const std::string& text)
{
    std::string payload(COUNT_SIZE, '\0');
    for (size_t i = 0; i < COUNT_SIZE; ++i)
        payload[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    payload += text;
    // Example: count 1 and text "a" give 4 + 1 + 1 + 4 = 10 bytes.
    payload.append(1 + TRAILER_SIZE, '\0');
    return payload;
}

bool ParseKeyPayload(const char* payload, size_t length, KeyStroke* out)
{
    if (length < COUNT_SIZE + 1)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload);
    const uint32_t count = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    const char* text = payload + COUNT_SIZE;
    const size_t room = length - COUNT_SIZE;
    const void* end = std::memchr(text, '\0', room);
    // The NUL must lie within the bytes after the count, and the count may not exceed those bytes.
    // For the 10-byte example, room is 6, the NUL is at offset 1 and count 1 passes.
    if (!end || count > room)
        return false;
    out->count = count;
    out->text.assign(text, static_cast<const char*>(end) - text);
    return true;
}

KeyEffect EffectOf(const KeyStroke& key)
{
    if (key.text.empty())
        return KeyEffect::None;
    if (key.text[0] == '\b')
        return KeyEffect::DeleteLast;
    if (key.text[0] == '\r')
        return KeyEffect::NewLine;
    // A count of 0 or 2 with an ordinary first character changes nothing.
    return key.count == 1 ? KeyEffect::Append : KeyEffect::None;
}

std::string InviteSubject(const char* block)
{
    EventHeader header;
    std::memcpy(&header, block, sizeof header);
    const char* payload = block + sizeof header;
    // The header's length is capped at EVENT_MAX_STORED_PAYLOAD, so a larger claimed length never
    // widens the read.
    const size_t length = std::min<size_t>(header.length, EVENT_MAX_STORED_PAYLOAD);
    const void* end = std::memchr(payload, '\0', length);
    return std::string(payload, end ? static_cast<const char*>(end) - payload : length);
}
