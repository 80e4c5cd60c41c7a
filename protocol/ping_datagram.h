// The ping datagram, free of sockets so that it can be tested natively.
// UDP port PORT_PEER (2655); 24 bytes, little-endian:
//   0  u32  magic "NUVP" (0x5056554E)
//   4  u16  version, 1
//   6  u16  code: 1000 online, 1010 going offline, 1020 request, 1025 answer
//   8  u16  sender's status (0 when the sender did not give one)
//  10  u16  zero
//  12  u32  sender's user number
//  16  u32  target's user number
//  20  u32  token: chosen by the requester, echoed by the answer
// Anything else (other size, magic or version) is not a ping datagram.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codes.h"

enum : int {
    PING_DATAGRAM_SIZE = 24,
};

struct PingDatagram {
    uint16_t code;
    uint16_t status;
    uint32_t sender;
    uint32_t target;
    uint32_t token;
};

void EncodePing(const PingDatagram& ping, char* wire);
bool DecodePing(const char* wire, size_t size, PingDatagram* ping);
