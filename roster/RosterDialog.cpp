#include "RosterDialog.h"

#include "RosterState.h"

void OpenRosterDialog(int templateId, DialogBase* dialog)
{
    HWND window = CreateDialogParamA(Roster().instance, MAKEINTRESOURCEA(templateId), nullptr, nullptr, 0);
    if (!window) {
        delete dialog;
        return;
    }
    SendMessageA(window, MSG_OPEN_DIALOG, 0, reinterpret_cast<LPARAM>(dialog));
    ShowWindow(window, SW_SHOW);
}
