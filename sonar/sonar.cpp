// The scanner library's export: NUV.EXE opens a scanner window from its
// Quake II menu.
#include "sonar.h"

#include "ScanWindow.h"
#include "nuv_export.h"

NUV_EXPORT void DG_StartSpy(HWND mainWindow, int game)
{
    OpenScanWindow(mainWindow, game);
}
