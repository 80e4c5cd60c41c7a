// One Win32 popup menu of owner-drawn items, in the skin's colours.
#pragma once

#include <windows.h>

#include <list>
#include <string>

// Item data that marks a submenu entry; 1 marks a checked item.
constexpr ULONG_PTR kSubmenuItemData = 10;
constexpr ULONG_PTR kCheckedItemData = 1;

// Where a popup opens: a point too close to the right screen edge turns
// into a right-aligned menu at that edge.
struct MenuPlacement {
    int x;
    int y;
    UINT alignment;  // 0 or TPM_RIGHTALIGN
};
MenuPlacement PlaceMenu(POINT screenPoint, int screenWidth);

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(PopupMenu&& other) noexcept;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    PopupMenu& operator=(PopupMenu&&) = delete;

    HMENU handle() const { return menu_; }

    // Each item goes in at the top, so a menu lists its items in the
    // reverse order of insertion.
    void addItem(UINT id, ULONG_PTR data);
    void addSkinItem(UINT id, const std::string& skinName);
    // The submenu becomes part of this menu and is destroyed with it.
    void addSubmenu(UINT id, PopupMenu&& submenu);

    // Shows the menu at a client point of `owner` (the cursor when the
    // point is 0,0) and returns when it has closed.
    void track(HWND owner, int x, int y, UINT flags) const;

private:
    HMENU menu_;
    // Names the skin items point at; list nodes never move.
    std::list<std::string> skinNames_;
};
