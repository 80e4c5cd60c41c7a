// The module handle of facade.dll itself: facade's own window classes are
// registered and created under it, apart from the callers' classes.
#pragma once

#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE FacadeModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
