// Library start-up: the module holds the window template, the class "NUVSpy"
// is registered for it and the list font made once for every window.
#include <windows.h>

#include "ScanWindow.h"
#include "facade.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        SetScanInstance(instance);
        DW_CreateDlgClass(instance, "NUVSpy", ScanWindowProc);
        CreateScanFont();
    } else if (reason == DLL_PROCESS_DETACH) {
        DeleteScanFont();
    }
    return TRUE;
}
