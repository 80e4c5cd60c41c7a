// Server message 1330 as NUV.EXE unpacks it before the contact list sees the
// event, and the contact list's memory that recognises a copy sent again.
#include <cstdlib>
#include <cstring>
#include <string>

#include "RelayedEvent.h"
#include "SeenEvents.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SeenEvents seen(4);
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string block = UnpackRelayedEvent(bytes, size);
    if (block.empty())
        return 0;
    EventHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    // Exactly the block the header announces, as the contact list checks it.
    if (block.size() != sizeof header + header.length)
        std::abort();
    // Once queued, the same block again is a copy, unless it has no time.
    const bool timed = header.time.low != 0 || header.time.high != 0;
    if (seen.isCopy(block.data(), block.size()))
        std::abort();
    seen.remember(block.data(), block.size());
    if (seen.isCopy(block.data(), block.size()) != timed)
        std::abort();
    return 0;
}
