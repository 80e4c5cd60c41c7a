/*
 * Counts, per event pointer, each DU_KillEvent call in a map that tests can query and clear
 * between runs.
 */
#include "roster_double.h"

#include <map>

#include "nuv_export.h"

namespace {
std::map<void*, int> g_kills;
}

NUV_EXPORT void DU_KillEvent(void* event) { ++g_kills[event]; }

NUV_EXPORT int RosterDouble_KillCount(void* event)
{
    auto found = g_kills.find(event);
    return found == g_kills.end() ? 0 : found->second;
}

NUV_EXPORT void RosterDouble_Reset(void) { g_kills.clear(); }
