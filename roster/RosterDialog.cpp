/*
 * Opens a roster dialog and deletes its object when creation fails.
 */
#include "RosterDialog.h"

#include "RosterState.h"

void OpenRosterDialog(int templateId, DialogBase* dialog)
{
    if (!DialogBase::openClassed<MSG_OPEN_DIALOG>(dialog, Roster().instance, templateId))
        delete dialog;
}
