// What courier reads from others: a message block handed over by the
// contact list (relayed or from a peer), and a peer's answer to a message,
// received in pieces.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "MessageWire.h"
#include "PeerReply.h"

namespace {

void ReadAnswer(FuzzInput& input)
{
    PeerReply reply;
    while (!input.empty() && !reply.Complete()) {
        const std::string got = input.take(input.byte() + 1);
        reply.Add(got.data(), got.size());
    }
    if (reply.AwayText().size() > PeerReply::AWAY_TEXT_FIELD)
        std::abort();
}

void ReadBlock(FuzzInput& input)
{
    // The contact list hands over whole blocks only: the header's length is
    // what it checked against the bytes that came, plus the zero it keeps.
    const std::string rest = input.rest();
    if (rest.size() < sizeof(EventHeader))
        return;
    EventHeader header;
    std::memcpy(&header, rest.data(), sizeof header);
    if (rest.size() < sizeof header + std::min<size_t>(header.length, EVENT_MAX_STORED_PAYLOAD + 1))
        return;
    std::vector<char> block(rest.begin(), rest.end());
    const ReceivedMessage message = ReadMessageBlock(block.data());
    if (message.readable && message.text.size() > header.length)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    if (input.byte() & 1)
        ReadAnswer(input);
    else
        ReadBlock(input);
    return 0;
}
