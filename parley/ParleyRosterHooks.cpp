#include "ParleyRosterHooks.h"

#include <windows.h>

void ReleaseEvent(void* event)
{
    using KillEventFunction = void (*)(void*);
    // Looked up on every call: roster.dll may be loaded or unloaded around us.
    HMODULE roster = GetModuleHandleA("roster.dll");
    FARPROC found = roster ? GetProcAddress(roster, "DU_KillEvent") : nullptr;
    auto killEvent = reinterpret_cast<KillEventFunction>(reinterpret_cast<void*>(found));
    if (killEvent && event)
        killEvent(event);
}
