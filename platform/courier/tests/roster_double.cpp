// The roster.dll stand-in of courier's tests.
#include "roster_double.h"

#include <windows.h>

#include "nuv_export.h"

namespace {
RosterDoubleSink g_sink = {};
}

NUV_EXPORT void RosterDouble_SetSink(const RosterDoubleSink* sink)
{
    // A null sink clears both callbacks; otherwise the sink is copied, so the caller's struct need
    // not outlive this call.
    g_sink = sink ? *sink : RosterDoubleSink{};
}

NUV_EXPORT void DU_LogMsg(USER_INFO_STRUCT user, char* text, int length, bool outgoing)
{
    // Without a callback the logged message is dropped.
    if (g_sink.logMsg)
        g_sink.logMsg(user, text, length, outgoing);
}

NUV_EXPORT void DU_KillEvent(void* event)
{
    if (g_sink.killEvent)
        g_sink.killEvent(event);
}
