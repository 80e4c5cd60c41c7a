/*
 * Stores a copy of the handed-down hook table; null empties it.
 */
#include "roster_hooks.h"

#include "nuv_export.h"

namespace {
DS_HOOKS g_hooks = {};
}

const DS_HOOKS& RosterHooks()
{
    return g_hooks;
}

NUV_EXPORT void DS_SetHooks(const DS_HOOKS* hooks)
{
    g_hooks = hooks ? *hooks : DS_HOOKS{};
}
