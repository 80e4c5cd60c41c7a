// Attach and detach do no file work and wait for no thread (both would run
// under the loader lock): the list is read by DU_Init and written by
// DU_Shutdown. The list's font and brushes, the dialog classes that the
// templates name and the message that announces log changes are set up here.
#include <windows.h>

#include "CommLog.h"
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
        HandHooksDown();
    } else if (reason == DLL_PROCESS_DETACH) {
        TakeHooksBack();
        DestroyListTools();
    }
    return TRUE;
}
