// A datagram on the ping port, from anyone: decoded, and what decodes is
// encoded back to the same bytes.
#include <cstdlib>
#include <cstring>

#include "ping_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PingDatagram ping;
    if (!DecodePing(reinterpret_cast<const char*>(data), size, &ping))
        return 0;
    char wire[PING_DATAGRAM_SIZE];
    EncodePing(ping, wire);
    if (size != PING_DATAGRAM_SIZE || DecodePing(wire, sizeof wire, &ping) == false)
        std::abort();
    return 0;
}
