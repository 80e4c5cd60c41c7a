/*
 * Stores the contact list's hooks and forwards event releases through them.
 */
#include "ParleyRosterHooks.h"

#include "nuv_export.h"
#include "parley.h"

namespace {
DC_HOOKS g_hooks = {};
}

NUV_EXPORT void DC_SetHooks(const DC_HOOKS* hooks)
{
    // A null pointer clears every hook.
    g_hooks = hooks ? *hooks : DC_HOOKS{};
}

void ReleaseEvent(void* event)
{
    if (g_hooks.killEvent && event)
        g_hooks.killEvent(event);
}
