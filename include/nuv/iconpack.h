// iconpack: every small icon of the system, handed out by name.
#pragma once

#include <windows.h>

extern "C" {
HICON DR_Icon(const char* name);  // shared, never destroyed by callers
HANDLE DR_Image(const char* name, unsigned type, int cx, int cy, unsigned flags);
}
