/*
 * Writes message blocks byte by byte, low byte first: type, length, sender, the stamp's low and
 * high halves, then the text and its NUL. A relay request puts the addressee in front of that
 * block. Reading takes each header field at its offsetof position in EventHeader and checks the
 * length before it touches the payload. Stamps are compared as single 64-bit values built from
 * their two halves.
 */
#include "MessageWire.h"

#include <cstring>

#include "FieldText.h"
#include "codes.h"

namespace {

void PutU16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

uint16_t GetU16(const char* at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    // The first byte is the low one, so the bytes 0x34, 0x12 read as 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t GetU32(const char* at)
{
    return GetU16(at) | static_cast<uint32_t>(GetU16(at + 2)) << 16;
}

}  // namespace

std::string BuildMessageBlock(uint32_t sender, FILETIME_RAW stamp, const std::string& text)
{
    if (text.size() > static_cast<size_t>(MESSAGE_MAX_TEXT))
        return {};
    std::string block;
    PutU16(block, EVENT_MESSAGE);
    // The length counts the NUL, so "hi" is stored with a length of 3.
    PutU16(block, static_cast<uint16_t>(text.size() + 1));
    PutU32(block, sender);
    PutU32(block, stamp.low);
    PutU32(block, stamp.high);
    block += text;
    block += '\0';
    return block;
}

std::string BuildRelayRequest(uint32_t addressee, uint32_t sender, FILETIME_RAW stamp, const std::string& text)
{
    const std::string block = BuildMessageBlock(sender, stamp, text);
    if (block.empty())
        return {};
    std::string request;
    PutU32(request, addressee);
    return request + block;
}

FILETIME_RAW NextMessageStamp(FILETIME_RAW now, FILETIME_RAW last)
{
    const uint64_t previous = static_cast<uint64_t>(last.high) << 32 | last.low;
    uint64_t next = static_cast<uint64_t>(now.high) << 32 | now.low;
    if (next <= previous)
        next = previous + 1;
    return FILETIME_RAW{static_cast<uint32_t>(next), static_cast<uint32_t>(next >> 32)};
}

ReceivedMessage ReadMessageBlock(const char* block)
{
    ReceivedMessage message;
    if (!block)
        return message;
    message.type = GetU16(block + offsetof(EventHeader, type));
    message.sender = GetU32(block + offsetof(EventHeader, sender));
    message.time.low = GetU32(block + offsetof(EventHeader, time));
    message.time.high = GetU32(block + offsetof(EventHeader, time) + 4);
    const uint16_t length = GetU16(block + offsetof(EventHeader, length));
    // When the length is over the bound, readable stays false and the text stays empty, but type,
    // sender and time are already filled in.
    if (length > EVENT_MAX_STORED_PAYLOAD)
        return message;
    const char* payload = block + sizeof(EventHeader);
    message.text = FieldText(payload, length);
    message.readable = true;
    return message;
}
