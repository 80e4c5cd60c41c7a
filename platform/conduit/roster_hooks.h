// The contact list library's entry points that the listeners feed. roster
// links conduit, so conduit cannot link roster: roster hands them down with
// DS_SetHooks when it is loaded.
#pragma once

#include "conduit.h"

// The table last handed down; its members are null while none is.
const DS_HOOKS& RosterHooks();
