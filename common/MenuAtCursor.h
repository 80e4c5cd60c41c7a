// A context menu from a menu resource: its first submenu, shown where the
// mouse is, its choice sent to `owner` as WM_COMMAND.
#pragma once

#include <windows.h>

inline void ShowMenuAtCursor(HINSTANCE instance, int menuId, HWND owner)
{
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(menuId));
    if (!menu)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr);
    DestroyMenu(menu);
}
