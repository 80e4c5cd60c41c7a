// The list is read when the library is attached and written back, with
// every contact's queued messages, when it is detached; the list's font
// and brushes live as long. The dialog classes that the templates name and
// the message that announces log changes are registered at attach too.
#include <windows.h>

#include "CommLog.h"
#include "ContactStore.h"
#include "LibraryHooks.h"
#include "ListPainter.h"
#include "RosterDialog.h"
#include "RosterState.h"
#include "facade.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Roster().instance = instance;
        CreateListTools();
        DW_CreateDlgClass(instance, "NUVUHist", RosterDialogProc);
        DW_CreateDlgClass(instance, "NUVUInfo", RosterDialogProc);
        LogChangedMessage();
        LoadContactList();
        HandHooksDown();
    } else if (reason == DLL_PROCESS_DETACH) {
        TakeHooksBack();
        SaveContactList();
        UnloadContacts();
        DestroyListTools();
    }
    return TRUE;
}
