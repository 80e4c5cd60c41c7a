// Measures and draws the owner-drawn items of the popup menus: an icon, the
// item's text from the string table (or a skin's name), the selection as a
// blue rounded bar.
#pragma once

#include <windows.h>

#include <string>

// What the items are drawn with; all of it belongs to the skin painter.
struct MenuLook {
    HFONT font;             // the 14-pixel font
    HBRUSH selectionBrush;  // the blue brush
    const char* skinName;   // the current skin, checked in the Skins submenu
};

// The item's text: the string table's for commands and submenu entries,
// the skin's name for a skin item.
std::string MenuItemText(UINT id, ULONG_PTR data);

// The icon name for an item; nullptr for none. Command 61 takes the
// system's information icon, named here by kSystemInfoIcon.
extern const char* const kSystemInfoIcon;
const char* MenuItemIcon(UINT id, ULONG_PTR data, const char* currentSkin);

// Width and height of an item whose text is `textWidth` pixels wide.
SIZE MenuItemSize(int textWidth, bool submenuEntry);

void MeasureMenuItem(MEASUREITEMSTRUCT& item, HFONT font);
void DrawMenuItem(const DRAWITEMSTRUCT& item, const MenuLook& look);
