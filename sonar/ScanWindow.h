// The scanner window "NUVSpy": the server list and the players and rules of
// the selected server, a toolbar to scan, stop and launch, and a status bar
// with the scan's progress.
#pragma once

#include <windows.h>

#include "DialogBase.h"

// Sent once to a new window with its object as lParam; the window owns the
// object from then on and frees it when it closes.
const UINT SPY_INIT = WM_USER + 5;

// A new, independent scanner window each time, without owner.
void OpenScanWindow(HWND parent, int game);
void SetScanInstance(HINSTANCE instance);

// The window procedure of the class "NUVSpy".
const WNDPROC ScanWindowProc = DialogBase::ClassProc<SPY_INIT>;
// The list font, made when the library attaches and deleted when it detaches.
void CreateScanFont();
void DeleteScanFont();
