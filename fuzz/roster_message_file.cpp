// Event blocks: one as it arrives (the header check that guards the event
// queue), and a contact's message file ".\data\<number>.tmp" as it is
// restored and rewritten.
#include <cstdlib>
#include <cstring>
#include <string>

#include "EventBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    EventHeader header;
    if (ReadEventHeader(bytes.data(), bytes.size(), &header)) {
        PendingEvent event(bytes.data(), static_cast<uint32_t>(bytes.size()), FILETIME_RAW{}, 0);
        // The kept zero byte ends any text payload inside the buffer.
        if (std::strlen(event.block.get() + sizeof(EventHeader)) > header.length)
            std::abort();
    }
    // Every block kept is whole, and the kept blocks are the file's front.
    std::string front;
    for (const std::string& block : ParseMessageFile(bytes)) {
        if (!ReadEventHeader(block.data(), block.size(), &header))
            std::abort();
        front += block;
    }
    if (bytes.compare(0, front.size(), front) != 0)
        std::abort();
    return 0;
}
