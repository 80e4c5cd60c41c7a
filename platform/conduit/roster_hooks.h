// The contact list library's entry points that the listeners feed. roster
// links conduit, so conduit cannot link roster: they are looked up in the
// loaded "roster.dll" at the moment they are needed.
#pragma once

#include <winsock2.h>

using RosterNewEventFn = void (*)(char* block, int length, unsigned socket, in_addr sender,
                                  bool relayed);
using RosterInfoFn = void (*)(unsigned long number, in_addr address, unsigned short status,
                              bool answered);

// Null when roster.dll is not loaded or lacks the function.
RosterNewEventFn RosterNewEvent();
RosterInfoFn RosterInfo();
