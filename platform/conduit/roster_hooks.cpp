// Run-time lookup of roster's DU_NewEvent and DU_Info.
#include "roster_hooks.h"

#include <windows.h>

namespace {

void* RosterFunction(const char* name)
{
    HMODULE roster = GetModuleHandleA("roster.dll");
    return roster ? reinterpret_cast<void*>(GetProcAddress(roster, name)) : nullptr;
}

} // namespace

RosterNewEventFn RosterNewEvent()
{
    return reinterpret_cast<RosterNewEventFn>(RosterFunction("DU_NewEvent"));
}

RosterInfoFn RosterInfo()
{
    return reinterpret_cast<RosterInfoFn>(RosterFunction("DU_Info"));
}
