// The patch channel as the patcher reads it: messages out of a 2048-byte
// area filled by receives of the sizes the input picks.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "PatchFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    PatchFrameBuffer buffer;
    PatchFrame frame;
    while (!input.empty()) {
        if (buffer.freeSpace() == 0)
            std::abort();  // a full area that never yields a message stalls the patcher
        const std::string got = input.take(std::min<size_t>(input.byte() * 16 + 1, buffer.freeSpace()));
        std::memcpy(buffer.freeArea(), got.data(), got.size());
        buffer.added(got.size());
        while (buffer.next(frame)) {}
    }
    return 0;
}
