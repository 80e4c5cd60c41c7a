// The icon library's exports: icons and images of this module by name.
// Callers pass mixed-case names ("Quake2", "Msg"); the groups are stored
// upper case, so a name is upper-cased before the lookup.
#include "iconpack.h"

#include "nuv_export.h"

#include <cstring>

namespace {

HINSTANCE g_module;

// Longer than any group name; a longer name matches nothing.
constexpr size_t kMaxName = 32;

bool UpperName(const char* name, char (&out)[kMaxName])
{
    if (!name)
        return false;
    size_t length = strlen(name);
    if (length == 0 || length >= kMaxName)
        return false;
    for (size_t i = 0; i <= length; ++i) {
        char c = name[i];
        out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return true;
}

}  // namespace

NUV_EXPORT HICON DR_Icon(const char* name)
{
    char upper[kMaxName];
    if (!UpperName(name, upper))
        return nullptr;
    return static_cast<HICON>(LoadImageA(g_module, upper, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

NUV_EXPORT HANDLE DR_Image(const char* name, unsigned type, int cx, int cy, unsigned flags)
{
    char upper[kMaxName];
    if (!UpperName(name, upper))
        return nullptr;
    return LoadImageA(g_module, upper, type, cx, cy, flags);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}
