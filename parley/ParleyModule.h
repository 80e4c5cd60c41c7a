// The library's own module: the instance its dialog templates load from.
#pragma once

#include <windows.h>

#include "DialogBase.h"
#include "ParleyMessages.h"

HINSTANCE ParleyInstance();
void SetParleyInstance(HINSTANCE instance);

// The window procedure of every window class of the library: the window's
// object arrives with the init message.
const WNDPROC ParleyWindowProc = DialogBase::ClassProc<WM_PARLEY_INIT>;

// Creates one of our dialogs modeless and without owner, sends it the init
// message with its object and shows it; the window then owns the object.
// Null when the template or its rich edit class is missing: the object stays
// the caller's then.
HWND OpenParleyDialog(int templateId, DialogBase* dialog);
