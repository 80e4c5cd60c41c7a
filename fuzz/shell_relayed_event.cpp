// Server message 1330 as NUV.EXE unpacks it before the contact list sees the
// event, and the memory that recognises a copy sent again.
#include <cstdlib>
#include <cstring>
#include <string>

#include "RelayedEvent.h"
#include "RelayedEventMemory.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RelayedEventMemory memory(4);
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string block = UnpackRelayedEvent(bytes, size);
    if (block.empty())
        return 0;
    EventHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    // Exactly the block the header announces, as the contact list checks it.
    if (block.size() != sizeof header + header.length)
        std::abort();
    if (!memory.firstSight(block.data(), block.size()) || memory.firstSight(block.data(), block.size()))
        std::abort();
    return 0;
}
