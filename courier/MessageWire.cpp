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
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t GetU32(const char* at)
{
    return GetU16(at) | static_cast<uint32_t>(GetU16(at + 2)) << 16;
}

} // namespace

std::string BuildRelayRequest(uint32_t addressee, uint32_t sender, const std::string& text)
{
    if (text.size() > static_cast<size_t>(MESSAGE_MAX_TEXT))
        return {};
    std::string request;
    PutU32(request, addressee);
    PutU16(request, EVENT_MESSAGE);
    PutU16(request, static_cast<uint16_t>(text.size() + 1));
    PutU32(request, sender);
    PutU32(request, 0); // the server stamps its own time
    PutU32(request, 0);
    request += text;
    request += '\0';
    return request;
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
    if (length > EVENT_MAX_STORED_PAYLOAD)
        return message;
    const char* payload = block + sizeof(EventHeader);
    message.text = FieldText(payload, length);
    message.readable = true;
    return message;
}
