// The icon library's exports; the icon art is not built yet, so every name
// yields null, which every caller treats as "draw nothing".
#include "iconpack.h"

#include "nuv_export.h"

NUV_EXPORT HICON DR_Icon(const char*) { return nullptr; }
NUV_EXPORT HANDLE DR_Image(const char*, unsigned, int, int, unsigned) { return nullptr; }
