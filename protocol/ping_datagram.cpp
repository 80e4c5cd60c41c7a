// Byte layout of the ping datagram: see ping_datagram.h.
#include "ping_datagram.h"

namespace {

const uint32_t PING_MAGIC = 0x5056554E;
const uint16_t PING_VERSION = 1;

// Builds the value from the last byte down, so the first byte ends up lowest: little-endian at any
// width up to 4.
uint32_t ReadLE(const char* p, int bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

// Writes the lowest byte first, shifting v down one byte per step.
void WriteLE(char* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = static_cast<char>(v & 0xFF);
}

}  // namespace

void EncodePing(const PingDatagram& ping, char* wire)
{
    WriteLE(wire, PING_MAGIC, 4);
    WriteLE(wire + 4, PING_VERSION, 2);
    WriteLE(wire + 6, ping.code, 2);
    WriteLE(wire + 8, ping.status, 2);
    // The zero word at offset 10 is written but never read back by DecodePing.
    WriteLE(wire + 10, 0, 2);
    WriteLE(wire + 12, ping.sender, 4);
    WriteLE(wire + 16, ping.target, 4);
    WriteLE(wire + 20, ping.token, 4);
}

bool DecodePing(const char* wire, size_t size, PingDatagram* ping)
{
    // Size, magic and version are all checked before any field is read, so *ping is left unchanged
    // when false is returned.
    if (size != PING_DATAGRAM_SIZE || ReadLE(wire, 4) != PING_MAGIC || ReadLE(wire + 4, 2) != PING_VERSION)
        return false;
    ping->code = static_cast<uint16_t>(ReadLE(wire + 6, 2));
    ping->status = static_cast<uint16_t>(ReadLE(wire + 8, 2));
    ping->sender = ReadLE(wire + 12, 4);
    ping->target = ReadLE(wire + 16, 4);
    ping->token = ReadLE(wire + 20, 4);
    return true;
}
