/*
 * Installs roster's callback tables in the conduit, courier and parley libraries, and clears each
 * with null before roster goes.
 */
#include "LibraryHooks.h"

#include "conduit.h"
#include "courier.h"
#include "parley.h"
#include "roster.h"

void HandHooksDown()
{
    const DS_HOOKS listeners = {DU_NewEvent, DU_Info};
    const DM_HOOKS messages = {DU_LogMsg, DU_KillEvent};
    const DC_HOOKS chats = {DU_KillEvent};
    DS_SetHooks(&listeners);
    DM_SetHooks(&messages);
    DC_SetHooks(&chats);
}

void TakeHooksBack()
{
    DS_SetHooks(nullptr);
    DM_SetHooks(nullptr);
    DC_SetHooks(nullptr);
}
