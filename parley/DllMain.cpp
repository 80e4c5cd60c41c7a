// Library start-up: keeps the module as the instance of every template and
// registers the window classes that the templates name.
#include <windows.h>

#include "ChatWindow.h"
#include "FinishedDialog.h"
#include "GotFilesDialog.h"
#include "GotInviteDialog.h"
#include "InviteDialog.h"
#include "ParleyModule.h"
#include "SendFilesDialog.h"
#include "TransferWindow.h"
#include "facade.h"

namespace {

void RegisterWindowClasses(HINSTANCE instance)
{
    DW_CreateDlgClass(instance, "NUVSendChat", InviteDialogProc);
    DW_CreateDlgClass(instance, "NUVGotChat", GotInviteDialogProc);
    DW_CreateDlgClass(instance, "NUVChat", ChatWindowProc);
    DW_CreateDlgClass(instance, "NUVSendFile", SendFilesDialogProc);
    DW_CreateDlgClass(instance, "NUVGotFile", GotFilesDialogProc);
    DW_CreateDlgClass(instance, "NUVFile", TransferWindowProc);
    DW_CreateDlgClass(instance, "NUVFileDone", FinishedDialogProc);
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
