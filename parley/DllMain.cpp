// Library start-up: keeps the module as the instance of every template and
// registers the window classes that the templates name.
#include <windows.h>

#include "ChatWindow.h"
#include "GotInviteDialog.h"
#include "InviteDialog.h"
#include "ParleyModule.h"
#include "facade.h"

namespace {

void RegisterWindowClasses(HINSTANCE instance)
{
    DW_CreateDlgClass(instance, "NUVSendChat", InviteDialogProc);
    DW_CreateDlgClass(instance, "NUVGotChat", GotInviteDialogProc);
    DW_CreateDlgClass(instance, "NUVChat", ChatWindowProc);
    // The file offer and transfer windows are still to come; their classes
    // exist already so that the names are taken by us.
    DW_CreateDlgClass(instance, "NUVSendFile", DefDlgProcA);
    DW_CreateDlgClass(instance, "NUVGotFile", DefDlgProcA);
    DW_CreateDlgClass(instance, "NUVFile", DefDlgProcA);
    DW_CreateDlgClass(instance, "NUVFileDone", DefDlgProcA);
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        SetParleyInstance(instance);
        RegisterWindowClasses(instance);
    }
    return TRUE;
}
