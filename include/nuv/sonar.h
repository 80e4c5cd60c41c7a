// sonar: the Quake II server scanner.
#pragma once

#include <windows.h>

extern "C" {
void DG_StartSpy(HWND mainWindow, int game);
}
