// A stand-in for roster.dll in the tests of the libraries that find roster's
// exports in the loaded "roster.dll" (conduit, courier, parley): each call is
// passed on to the sink the test set, and releases are counted.
#pragma once

#include <winsock2.h>

#include "records.h"

struct RosterDoubleSink {
    void (*newEvent)(char* block, int length, unsigned socket, in_addr sender, bool relayed);
    void (*info)(unsigned long number, in_addr address, unsigned short status, bool answered);
    void (*logMsg)(const USER_INFO_STRUCT& user, const char* text, int length, bool outgoing);
    void (*killEvent)(void* event);
};

// Null: no sink; an event's socket is then closed, as roster eventually does.
extern "C" void RosterDouble_SetSink(const RosterDoubleSink* sink);
// How often DU_KillEvent released `event` since the last reset.
extern "C" int RosterDouble_KillCount(void* event);
extern "C" void RosterDouble_Reset(void);
