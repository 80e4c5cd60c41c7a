/*
 * Keeps the hooks that roster hands down through DM_SetHooks, where a null pointer clears them
 * all. Logging and event release go through these hooks and do nothing while the hook is unset.
 */
#include "CourierRosterHooks.h"

#include "courier.h"
#include "nuv_export.h"

namespace {
DM_HOOKS g_hooks = {};
}

NUV_EXPORT void DM_SetHooks(const DM_HOOKS* hooks)
{
    g_hooks = hooks ? *hooks : DM_HOOKS{};
}

void LogOutgoing(const USER_INFO_STRUCT& addressee, const std::string& text)
{
    if (!g_hooks.logMsg)
        return;
    std::string copy = text;  // the call takes a writable buffer
    g_hooks.logMsg(addressee, &copy[0], static_cast<int>(copy.size() + 1), true);
}

PendingEventHandle::~PendingEventHandle()
{
    if (g_hooks.killEvent && event_)
        g_hooks.killEvent(event_);
}
