/*
 * Serves `WM_MEASUREITEM` and `WM_DRAWITEM` for the owner-drawn popup items. An item's id and item
 * data choose its text, either from the string table or from the skin name its data points at, and
 * its icon: a fixed table by id, otherwise a check mark. Measuring and drawing both take the text
 * from `MenuItemText`, so the measured width fits the drawn text. Drawing fills the row black,
 * adds the selection bar, then the icon at (5, 2) and the text from x = 26.
 */
#include "MenuItemPainter.h"

#include "CommandIds.h"
#include "GdiHandles.h"
#include "PopupMenu.h"
#include "facade.h"
#include "iconpack.h"

// Compared by pointer in `LoadItemIcon`, so only this exact constant selects the system icon; any
// other string goes to `DR_Icon`.
const char* const kSystemInfoIcon = "<system information>";

namespace {

// Every item is 20 pixels high. Its width is the text width plus 20, plus 10 more for a submenu
// entry's arrow.
constexpr int kItemHeight = 20;
constexpr int kTextPadding = 20;
constexpr int kSubmenuArrowRoom = 10;
constexpr int kIconLeft = 5;
constexpr int kIconTop = 2;
constexpr int kIconSize = 16;
constexpr int kTextLeft = 26;
constexpr int kTextLimit = 300;

// Up to seven ids that share one icon; shorter lists are zero-filled by aggregate initialisation.
struct IconChoice {
    UINT ids[7];
    const char* icon;
};

// Ids end at the first zero.
constexpr IconChoice kIcons[] = {
    {{CMD_AVAILABLE, CMD_ABOUT}, "On"},
    {{CMD_OFFLINE}, "Off"},
    {{CMD_AWAY}, "Away"},
    {{CMD_NA}, "Na"},
    {{CMD_MESSAGE}, "Msg"},
    {{CMD_DELETE, CMD_QUAKE2_DELETE}, "Del"},
    {{CMD_ADD_TO_LIST, CMD_GAME_ADD}, "Add"},
    {{CMD_CHAT}, "Chat"},
    {{CMD_UNREAL}, "Unreal"},
    {{CMD_QUAKE}, "Quake"},
    {{CMD_QUAKE2, CMD_QUAKE2_INFO}, "Quake2"},
    {{CMD_SUBSPACE, CMD_SUBSPACE_INFO}, "Subspace"},
    {{CMD_TANARUS}, "Tanarus"},
    {{CMD_GAME_PREFS, CMD_QUAKE_LOCATION, CMD_SUBSPACE_LOCATION, CMD_UNREAL_LOCATION, CMD_TANARUS_LOCATION,
      CMD_QUAKE2_LOCATION, CMD_FIRETEAM_LOCATION},
     "Prefs"},
    {{CMD_QUAKE2_SCAN}, "Spy"},
    {{CMD_AUTO_SEARCH}, "Search"},
    {{CMD_QUAKE_LAUNCH, CMD_SUBSPACE_LAUNCH, CMD_UNREAL_LAUNCH, CMD_TANARUS_LAUNCH, CMD_QUAKE2_LAUNCH,
      CMD_FIRETEAM_LAUNCH},
     "Launch"},
    {{CMD_EMAIL}, "email"},
    {{CMD_FILE}, "file"},
    {{CMD_FIRETEAM}, "Fireteam"},
    {{CMD_INFO}, kSystemInfoIcon},
    {{CMD_COMM_LOG}, "Log"},
};

// Skin items have ids from `CMD_FIRST_SKIN` up. An entry whose data marks a submenu is excluded
// even when its id falls in that range.
bool IsSkinItem(UINT id, ULONG_PTR data)
{
    return id >= CMD_FIRST_SKIN && data != kSubmenuItemData;
}

HICON LoadItemIcon(const char* name)
{
    if (!name)
        return nullptr;
    if (name == kSystemInfoIcon)
        return LoadIconA(nullptr, IDI_INFORMATION);
    return DR_Icon(name);
}

// The whole row is filled black first. A selected row gets a rounded bar drawn with a null pen, so
// the bar has no outline.
void PaintBackground(HDC dc, RECT area, bool selected, HBRUSH selectionBrush)
{
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!selected)
        return;
    ScopedSelect brush(dc, selectionBrush);
    ScopedSelect pen(dc, GetStockObject(NULL_PEN));
    RoundRect(dc, area.left, area.top, area.right, area.bottom, 8, 8);
}

// White when selected; otherwise green for submenu entries and yellow for plain items.
COLORREF TextColour(bool selected, bool submenuEntry)
{
    if (selected)
        return RGB(255, 255, 255);
    return submenuEntry ? RGB(0, 255, 0) : RGB(255, 255, 0);
}

}  // namespace

// A skin item's data is a pointer to its name, and null data gives empty text. Other ids read the
// executable's string table. The buffer is zeroed, so an id with no string gives empty text, and a
// longer string is cut to 299 characters.
std::string MenuItemText(UINT id, ULONG_PTR data)
{
    if (IsSkinItem(id, data))
        return data ? reinterpret_cast<const char*>(data) : "";
    char text[kTextLimit] = {};
    LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
    return text;
}

// The id table is searched before anything else, so an id listed there never shows a check. A skin
// item is checked only when its name matches the current skin, ignoring case; any other item is
// checked when its data equals `kCheckedItemData`.
const char* MenuItemIcon(UINT id, ULONG_PTR data, const char* currentSkin)
{
    for (const IconChoice& choice : kIcons) {
        for (UINT listed : choice.ids) {
            if (listed == 0)
                break;
            if (listed == id)
                return choice.icon;
        }
    }
    if (IsSkinItem(id, data)) {
        const char* name = reinterpret_cast<const char*>(data);
        return name && currentSkin && lstrcmpiA(name, currentSkin) == 0 ? "Check" : nullptr;
    }
    return data == kCheckedItemData ? "Check" : nullptr;
}

SIZE MenuItemSize(int textWidth, bool submenuEntry)
{
    // For example, a submenu entry with 60-pixel text gives 60 + 20 + 10 = 90 by 20.
    return {textWidth + kTextPadding + (submenuEntry ? kSubmenuArrowRoom : 0), kItemHeight};
}

void MeasureMenuItem(MEASUREITEMSTRUCT& item, HFONT font)
{
    const std::string text = MenuItemText(item.itemID, item.itemData);
    SIZE extent = {};
    {
        // No item DC exists while measuring, so the screen DC with the menu font selected stands
        // in for it; the inner block releases both before the size is stored.
        ScopedDC screen(nullptr);
        ScopedSelect selected(screen.get(), font);
        GetTextExtentPoint32A(screen.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    }
    const SIZE size = MenuItemSize(extent.cx, item.itemData == kSubmenuItemData);
    item.itemWidth = size.cx;
    item.itemHeight = size.cy;
}

void DrawMenuItem(const DRAWITEMSTRUCT& item, const MenuLook& look)
{
    HDC dc = item.hDC;
    const RECT area = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool submenuEntry = item.itemData == kSubmenuItemData;

    PaintBackground(dc, area, selected, look.selectionBrush);
    if (HICON icon = LoadItemIcon(MenuItemIcon(item.itemID, item.itemData, look.skinName)))
        DrawIconEx(dc, area.left + kIconLeft, area.top + kIconTop, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);

    const std::string text = MenuItemText(item.itemID, item.itemData);
    RECT textArea = area;
    textArea.left += kTextLeft;
    {
        ScopedSelect selectedFont(dc, look.font);
        // The DC belongs to the menu, so its old text colour and background mode are put back
        // afterwards.
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, TextColour(selected, submenuEntry));
        DrawTextA(dc, text.c_str(), -1, &textArea, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }
    DW_PaintMenuNC(dc);
}
