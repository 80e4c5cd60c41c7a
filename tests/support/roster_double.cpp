/*
 * Each DU_ export forwards to the matching pointer in the one sink RosterDouble_SetSink stored,
 * and does nothing when that pointer is null, except DU_NewEvent, which then closes the socket.
 * DU_KillEvent counts every release per event pointer with or without a sink; RosterDouble_Reset
 * clears only those counts.
 */
#include "roster_double.h"

#include <map>

#include "nuv_export.h"

namespace {
RosterDoubleSink g_sink = {};
std::map<void*, int> g_kills;
}

NUV_EXPORT void RosterDouble_SetSink(const RosterDoubleSink* sink)
{
    // Copied by value, so the caller's struct need not outlive the call; null clears every
    // pointer.
    g_sink = sink ? *sink : RosterDoubleSink{};
}

NUV_EXPORT int RosterDouble_KillCount(void* event)
{
    auto found = g_kills.find(event);
    return found == g_kills.end() ? 0 : found->second;
}

NUV_EXPORT void RosterDouble_Reset(void) { g_kills.clear(); }

NUV_EXPORT void DU_NewEvent(char* block, int length, unsigned socket, in_addr sender, bool relayed)
{
    if (g_sink.newEvent)
        g_sink.newEvent(block, length, socket, sender, relayed);
    else
        closesocket(socket);
}

NUV_EXPORT void DU_Info(unsigned long number, in_addr address, unsigned short status, bool answered)
{
    if (g_sink.info)
        g_sink.info(number, address, status, answered);
}

NUV_EXPORT void DU_LogMsg(USER_INFO_STRUCT user, char* text, int length, bool outgoing)
{
    if (g_sink.logMsg)
        g_sink.logMsg(user, text, length, outgoing);
}

NUV_EXPORT void DU_KillEvent(void* event)
{
    ++g_kills[event];
    if (g_sink.killEvent)
        g_sink.killEvent(event);
}
