// The roster.dll stand-in of conduit's tests. Without a sink an event's
// socket is closed, as the real library eventually does.
#include "roster_double.h"

#include "nuv_export.h"

namespace {
RosterDoubleSink g_sink = {};
}

NUV_EXPORT void RosterDouble_SetSink(const RosterDoubleSink* sink)
{
    g_sink = sink ? *sink : RosterDoubleSink{};
}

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
