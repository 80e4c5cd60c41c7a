// Library start-up: keeps the module as the instance of every template and
// registers the window classes that the templates name.
#include <windows.h>

#include "ParleyModule.h"
#include "facade.h"

namespace {

void RegisterWindowClasses(HINSTANCE instance)
{
    DW_CreateDlgClass(instance, "NUVSendChat", ParleyWindowProc);
    DW_CreateDlgClass(instance, "NUVGotChat", ParleyWindowProc);
    DW_CreateDlgClass(instance, "NUVChat", ParleyWindowProc);
    DW_CreateDlgClass(instance, "NUVSendFile", ParleyWindowProc);
    DW_CreateDlgClass(instance, "NUVGotFile", ParleyWindowProc);
    DW_CreateDlgClass(instance, "NUVFile", ParleyWindowProc);
    DW_CreateDlgClass(instance, "NUVFileDone", ParleyWindowProc);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        SetParleyInstance(instance);
        RegisterWindowClasses(instance);
    }
    return TRUE;
}
