// A stand-in for roster.dll: courier looks up DU_LogMsg and DU_KillEvent in
// the loaded "roster.dll", and this one passes each call on to the test.
#pragma once

#include "records.h"

struct RosterDoubleSink {
    void (*logMsg)(const USER_INFO_STRUCT& user, const char* text, int length, bool outgoing);
    void (*killEvent)(void* event);
};

extern "C" void RosterDouble_SetSink(const RosterDoubleSink* sink);
