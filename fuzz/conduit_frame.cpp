// conduit's framing: a server stream received in reads of the sizes the input
// picks, and the first event block of a peer connection read the same way.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "frame.h"

namespace {

void ReadServerStream(FuzzInput& input)
{
    std::vector<char> area(FRAME_AREA_SIZE);
    int held = 0;
    PACKET_DATA out;
    while (!input.empty()) {
        const size_t room = static_cast<size_t>(FRAME_AREA_SIZE - held);
        const std::string got = input.take(std::min<size_t>(input.byte() * 16 + 1, room));
        std::memcpy(area.data() + held, got.data(), got.size());
        if (!ParseFrame(area.data(), &held, got.size(), &out))
            continue;
        // conduit drains every whole frame before the next receive.
        while (ParseFrame(area.data(), &held, 0, &out)) {}
    }
}

void ReadEventBlock(FuzzInput& input)
{
    EventBlockReader reader;
    EventBlockReader::State state = EventBlockReader::State::Reading;
    while (state == EventBlockReader::State::Reading && !input.empty()) {
        const int wanted = reader.Wanted();
        const std::string got = input.take(std::min<size_t>(input.byte() + 1, static_cast<size_t>(wanted)));
        std::memcpy(reader.Tail(), got.data(), got.size());
        state = reader.Add(static_cast<int>(got.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    if (input.byte() & 1)
        ReadEventBlock(input);
    else
        ReadServerStream(input);
    return 0;
}
