// The library's own module: the instance its dialog templates load from.
#pragma once

#include <windows.h>

HINSTANCE ParleyInstance();
void SetParleyInstance(HINSTANCE instance);

// Creates one of our dialogs modeless and without owner, sends it the init
// message with its session record and shows it. Null when the template or
// its rich edit class is missing.
HWND OpenParleyDialog(int templateId, void* session);
