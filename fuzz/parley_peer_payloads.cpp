// The payloads a peer sends on a chat or file connection, each read as the
// window that receives it does: the first byte picks which.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileWire.h"
#include "FuzzInput.h"
#include "PeerMessages.h"
#include "ReceivedName.h"

namespace {

// An event block held the way the receiving side holds one: the header's
// length has been checked against the bytes that arrived.
bool HoldsWholeBlock(const std::string& block)
{
    if (block.size() < sizeof(EventHeader))
        return false;
    EventHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    return block.size() == sizeof header + header.length;
}

void CheckName(const std::string& name)
{
    // What is kept is joined to the save folder: no folder part, no drive,
    // nothing that names the folder itself or its parent.
    std::string kept;
    if (CleanReceivedName(name, &kept) == NameVerdict::Refused)
        return;
    if (kept.find_first_of("\\/:") != std::string::npos || kept.find_first_not_of(". ") == std::string::npos)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t choice = input.byte();
    const uint16_t type = static_cast<uint16_t>(input.byte() | input.byte() << 8);
    // Exactly the payload's bytes, so that a read past them is seen.
    const std::string rest = input.rest();
    const std::vector<char> payload(rest.begin(), rest.end());
    const char* bytes = payload.data();
    RouteOf(type);
    switch (choice % 6) {
    case 0: {
        KeyStroke key;
        if (ParseKeyPayload(bytes, payload.size(), &key))
            EffectOf(key);
        break;
    }
    case 1:
        if (HoldsWholeBlock(rest))
            InviteSubject(bytes);
        break;
    case 2: {
        OfferSummary offer;
        ParseOfferBlock(bytes, payload.size(), &offer);
        OfferAsksWindow(bytes, payload.size());
        break;
    }
    case 3: {
        FindData find;
        if (ParseFindData(bytes, payload.size(), &find)) {
            CheckName(FindDataName(find));
            FindDataSizeLow(find);
        }
        break;
    }
    case 4: {
        uint32_t total, count;
        FindData first;
        if (ParseStartPayload(bytes, payload.size(), &total, &count, &first))
            CheckName(FindDataName(first));
        break;
    }
    default: {
        uint32_t code;
        ParseErrorPayload(bytes, payload.size(), &code);
        ParseBlockAck(bytes, payload.size(), &code);
        AcceptTakesWindow(bytes, payload.size());
        CheckName(rest.c_str());  // names arrive as terminated texts
        break;
    }
    }
    return 0;
}
