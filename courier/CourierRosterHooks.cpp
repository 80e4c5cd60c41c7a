#include "CourierRosterHooks.h"

#include <windows.h>

namespace {

using LogMsgFunction = void (*)(USER_INFO_STRUCT, char*, int, bool);
using KillEventFunction = void (*)(void*);

// Looked up on every call: roster.dll may be loaded or unloaded around us.
template <class Function>
Function RosterExport(const char* name)
{
    HMODULE roster = GetModuleHandleA("roster.dll");
    return roster ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(roster, name)))
                  : nullptr;
}

} // namespace

void LogOutgoing(const USER_INFO_STRUCT& addressee, const std::string& text)
{
    auto logMsg = RosterExport<LogMsgFunction>("DU_LogMsg");
    if (!logMsg)
        return;
    std::string copy = text; // the export takes a writable buffer
    logMsg(addressee, &copy[0], static_cast<int>(copy.size() + 1), true);
}

PendingEventHandle::~PendingEventHandle()
{
    auto killEvent = RosterExport<KillEventFunction>("DU_KillEvent");
    if (killEvent && event_)
        killEvent(event_);
}
