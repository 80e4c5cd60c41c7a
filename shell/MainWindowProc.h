// The main window procedure: where window messages, timers, socket
// notifications and the libraries' requests arrive.
#pragma once

#include <windows.h>

class MainWindow;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The controller the procedure hands messages to; null detaches it.
void SetMainWindowController(MainWindow* controller);
