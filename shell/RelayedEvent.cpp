#include "RelayedEvent.h"

#include <cstring>

#include "records.h"

namespace {
const size_t kSkipped = 4;  // the message's name, not part of the block
}

std::string UnpackRelayedEvent(const char* payload, size_t length)
{
    if (!payload || length < sizeof(EventHeader) + kSkipped)
        return std::string();
    EventHeader header;
    std::memcpy(&header, payload, sizeof header);
    // The server's length is not trusted past the end of what arrived.
    if (length - sizeof header - kSkipped < header.length)
        return std::string();
    std::string block(payload, sizeof header);
    block.append(payload + sizeof header + kSkipped, header.length);
    return block;
}

bool RelayedEventName(const char* payload, size_t length, uint32_t& name)
{
    if (!payload || length < sizeof(EventHeader) + sizeof name)
        return false;
    std::memcpy(&name, payload + sizeof(EventHeader), sizeof name);
    return true;
}
