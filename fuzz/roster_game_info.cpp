// A peer's answer to a game-information request, received in pieces, and
// the texts the dialog shows from it.
#include <algorithm>
#include <cstring>

#include "FuzzInput.h"
#include "GameInfoReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    GameInfoReply reply;
    GameInfoReply::Outcome outcome = GameInfoReply::Outcome::Waiting;
    while (outcome == GameInfoReply::Outcome::Waiting) {
        const uint8_t step = input.byte();
        if (input.empty()) {
            outcome = reply.received(0);  // the peer closed
            break;
        }
        const std::string got = input.take(std::min<size_t>(step + 1, reply.room()));
        std::memcpy(reply.space(), got.data(), got.size());
        outcome = reply.received(static_cast<int>(got.size()));
    }
    if (outcome == GameInfoReply::Outcome::Complete)
        DescribeGame(reply.record());
    return 0;
}
