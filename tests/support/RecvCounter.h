// Counts the recv calls of one module's own code: a counting stand-in takes
// the place of recv in that module's imports (once per module; it passes
// every call on). The tests that check how often a notice reads the socket
// use it.
#pragma once

#include <winsock2.h>
#include <windows.h>

struct RecvCounts {
    long emptyReads = 0;  // calls that found the socket empty (WSAEWOULDBLOCK)
    long bytes = 0;       // bytes the calls brought
};

// Routes `module`'s recv (nullptr: the program itself) through the counter;
// false when the module is not loaded or does not import recv.
bool CountRecvCalls(const char* module);
// What the counted calls did since the last reset.
RecvCounts& CountedRecv();
