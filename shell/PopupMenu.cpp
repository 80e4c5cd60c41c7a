/*
 * Owns one Win32 popup menu and builds it from owner-drawn items, each inserted at position 0.
 * Adding a submenu moves its handle into this menu, and splices its list of skin names into this
 * one, so the name pointers stored as item data keep pointing at live strings. `track` turns the
 * requested point into a screen point, places the menu and shows it, returning once it has closed.
 */
#include "PopupMenu.h"

#include "MainWindow.h"

namespace {

// The width assumed for a menu. For example, on a 1024-pixel-wide screen a point at x = 900 gives
// 1050 > 1024, so the menu opens right-aligned at 1024.
constexpr int kMenuWidthAllowance = 150;

}  // namespace

MenuPlacement PlaceMenu(POINT screenPoint, int screenWidth)
{
    if (screenPoint.x + kMenuWidthAllowance > screenWidth)
        return {screenWidth, screenPoint.y, TPM_RIGHTALIGN};
    return {screenPoint.x, screenPoint.y, 0};
}

PopupMenu::PopupMenu() : menu_(CreatePopupMenu())
{
}

PopupMenu::~PopupMenu()
{
    if (menu_)
        DestroyMenu(menu_);
}

PopupMenu::PopupMenu(PopupMenu&& other) noexcept : menu_(other.menu_)
{
    // Nulling the source's handle keeps its destructor from destroying the menu.
    other.menu_ = nullptr;
    skinNames_.splice(skinNames_.end(), other.skinNames_);
}

void PopupMenu::addItem(UINT id, ULONG_PTR data)
{
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_TYPE | MIIM_DATA;
    item.fType = MFT_OWNERDRAW;
    item.wID = id;
    item.dwItemData = data;
    // Position 0, by position, puts the new item above all others.
    InsertMenuItemA(menu_, 0, TRUE, &item);
}

void PopupMenu::addSkinItem(UINT id, const std::string& skinName)
{
    skinNames_.push_back(skinName);
    // List nodes do not move, so this pointer stays valid for as long as this menu, or the menu
    // its names are spliced into, is alive.
    addItem(id, reinterpret_cast<ULONG_PTR>(skinNames_.back().c_str()));
}

void PopupMenu::addSubmenu(UINT id, PopupMenu&& submenu)
{
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_TYPE | MIIM_DATA | MIIM_SUBMENU;
    item.fType = MFT_OWNERDRAW;
    item.wID = id;
    item.dwItemData = kSubmenuItemData;
    item.hSubMenu = submenu.menu_;
    InsertMenuItemA(menu_, 0, TRUE, &item);
    // The submenu's destructor now skips `DestroyMenu`, so the handle is destroyed only along with
    // this menu.
    submenu.menu_ = nullptr;
    skinNames_.splice(skinNames_.end(), submenu.skinNames_);
}

void PopupMenu::track(HWND owner, int x, int y, UINT flags) const
{
    POINT point = {x, y};
    // The cursor is used whenever x or y is zero, not only at the point (0, 0).
    if (x && y)
        ClientToScreen(owner, &point);
    else
        GetCursorPos(&point);
    const MenuPlacement place = PlaceMenu(point, GetSystemMetrics(SM_CXSCREEN));

    SetForegroundWindow(owner);
    // While this flag is set, `onBalloonTimer` shows no tooltip balloon.
    g_menuOrDragActive = true;
    // No `TPM_RETURNCMD` is passed, so a chosen item reaches `owner` as `WM_COMMAND`.
    TrackPopupMenu(menu_, flags | place.alignment | TPM_VERTICAL | TPM_RIGHTBUTTON, place.x, place.y, 0, owner,
                   nullptr);
    g_menuOrDragActive = false;
    SetForegroundWindow(owner);
}
