// What every facade window shares: the module handle of facade.dll itself,
// under which facade's own window classes are registered apart from the
// callers' classes, and the UI font.
#pragma once

#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE FacadeModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// A stock object, never deleted.
inline HFONT FacadeFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
