// A stand-in for roster.dll: conduit finds DU_NewEvent and DU_Info in the
// loaded "roster.dll", and this one passes each call on to the test.
#pragma once

#include <winsock2.h>

struct RosterDoubleSink {
    void (*newEvent)(char* block, int length, unsigned socket, in_addr sender, bool relayed);
    void (*info)(unsigned long number, in_addr address, unsigned short status, bool answered);
};

extern "C" void RosterDouble_SetSink(const RosterDoubleSink* sink);
