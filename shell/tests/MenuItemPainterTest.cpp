/*
 * Checks the owner-drawn menu item helpers: the text shown for each command id, the icon or check
 * mark picked from an item's id, data and the current skin name, and the size reported for an
 * item. Item data holds either a marker constant (checked or submenu) or, for skin entries from
 * 5000 up, a pointer to the skin's name, which NameData builds. The measuring test puts a 14-pixel
 * Arial font into a screen DC, so the expected widths come from the same font that is given to
 * MeasureMenuItem.
 */
#include "MenuItemPainter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "CommandIds.h"
#include "GdiHandles.h"
#include "PopupMenu.h"

namespace {

// Packs a C string pointer into menu item data, the form in which skin entries carry their names.
// The string must outlive every call that reads the data back.
ULONG_PTR NameData(const char* name)
{
    return reinterpret_cast<ULONG_PTR>(name);
}

}  // namespace

TEST(StringTable, TextOfEveryCommand)
{
    // Index id - 1 holds the text of id, so the table lists ids 1 to 63 in order. Repeated texts
    // such as Launch and Preferences belong to different ids.
    const char* const texts[] = {
        "NUV Main Menu",
        "Current Status",
        "Scroll Contact List Up",
        "Scroll Contact List Down",
        "Your NUV#",
        "Minimize/Hide",
        "Exit",
        "Ad Hotspot",
        "Available/Connect",
        "Offline/Disconnect",
        "Away",
        "N/A (Extended Away)",
        "About NUV",
        "Window",
        "Always On Top",
        "Add New Users",
        "Skins",
        "Dock",
        "Left Edge",
        "Right Edge",
        "Off",
        "Message",
        "Delete",
        "Ping",
        "Add To List",
        "Chat",
        "Game Launch Menu",
        "System Events",
        "Unreal",
        "Quake",
        "Quake II",
        "Subspace",
        "Tanarus",
        "Preferences",
        "Add",
        "Delete",
        "Scan",
        "Auto-Search",
        "Launch",
        "Preferences",
        "Launch",
        "Preferences",
        "Launch",
        "Preferences",
        "Launch",
        "Preferences",
        "Launch",
        "Preferences",
        "Quake II Game Info",
        "View",
        "Online",
        "Offline",
        "All",
        "Preferences",
        "SubSpace Game Info",
        "Send E-Mail",
        "File",
        "Launch",
        "Preferences",
        "FireTeam",
        "Info",
        "Comm Log",
        "Add Users",
    };
    // Catches an added or dropped entry, which would shift every later text against its id.
    static_assert(sizeof texts / sizeof texts[0] == 63, "ids 1 to 63");
    for (UINT id = 1; id <= 63; ++id)
        EXPECT_EQ(texts[id - 1], MenuItemText(id, 0)) << "id " << id;
}

TEST(MenuItemText, SubmenuEntriesReadTheTableSkinsTheirName)
{
    // With the submenu marker as data, the text still comes from the table by id. A skin id from
    // 5000 up shows the name its data points at.
    EXPECT_EQ("Window", MenuItemText(CMD_WINDOW, kSubmenuItemData));
    EXPECT_EQ("LoDef", MenuItemText(5001, NameData("LoDef")));
}

TEST(MenuItemIcon, ChosenById)
{
    struct Case {
        UINT id;
        const char* icon;
    };
    // Several ids share an icon; for example 23 and 36 both show Del. A null icon means the item
    // has no icon.
    const Case cases[] = {
        {9, "On"},
        {13, "On"},
        {10, "Off"},
        {11, "Away"},
        {12, "Na"},
        {22, "Msg"},
        {23, "Del"},
        {36, "Del"},
        {25, "Add"},
        {35, "Add"},
        {26, "Chat"},
        {29, "Unreal"},
        {30, "Quake"},
        {31, "Quake2"},
        {49, "Quake2"},
        {32, "Subspace"},
        {55, "Subspace"},
        {33, "Tanarus"},
        {34, "Prefs"},
        {40, "Prefs"},
        {42, "Prefs"},
        {44, "Prefs"},
        {46, "Prefs"},
        {48, "Prefs"},
        {59, "Prefs"},
        {37, "Spy"},
        {38, "Search"},
        {39, "Launch"},
        {41, "Launch"},
        {43, "Launch"},
        {45, "Launch"},
        {47, "Launch"},
        {58, "Launch"},
        {56, "email"},
        {57, "file"},
        {60, "Fireteam"},
        {61, kSystemInfoIcon},
        {62, "Log"},
        {7, nullptr},
        {16, nullptr},
        {24, nullptr},
        {50, nullptr},
        {63, nullptr},
    };
    for (const Case& c : cases) {
        const char* icon = MenuItemIcon(c.id, 0, "HiDef");
        // For the system info icon the test expects that exact pointer back, and null must stay
        // null. Every other icon is compared by its characters.
        if (c.icon == kSystemInfoIcon || !c.icon)
            EXPECT_EQ(c.icon, icon) << "id " << c.id;
        else
            EXPECT_STREQ(c.icon, icon) << "id " << c.id;
    }
}

TEST(MenuItemIcon, CheckMarks)
{
    struct Case {
        UINT id;
        ULONG_PTR data;
        const char* currentSkin;
        bool checked;
    };
    const char hiDef[] = "HiDef";
    // A check mark comes from kCheckedItemData, or on a skin entry whose name matches the current
    // skin ignoring case. A null current skin matches nothing, and an id that has its own icon
    // keeps that icon even when checked.
    const Case cases[] = {
        {CMD_ON_TOP, kCheckedItemData, "HiDef", true},
        {CMD_ON_TOP, 0, "HiDef", false},
        {CMD_WINDOW, kSubmenuItemData, "HiDef", false},
        {5000, NameData(hiDef), "HiDef", true},
        {5000, NameData(hiDef), "hidef", true},  // letter case does not matter
        {5001, NameData(hiDef), "LoDef", false},
        {5001, NameData(hiDef), nullptr, false},
        {5002, 0, "HiDef", false},
        {CMD_AVAILABLE, kCheckedItemData, "HiDef", false},  // its own icon wins
    };
    for (const Case& c : cases) {
        const char* icon = MenuItemIcon(c.id, c.data, c.currentSkin);
        // Only the Check icon counts as a mark; any other icon, or null, reads as unchecked.
        EXPECT_EQ(c.checked, icon && std::strcmp(icon, "Check") == 0) << "id " << c.id;
    }
}

TEST(MeasureMenuItem, TextWidthPlusRoomAndFixedHeight)
{
    // The expected extents below are taken with this font, the same one MeasureMenuItem is given,
    // so both widths come from one font.
    const GdiObject<HFONT> font(CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    HDC dc = GetDC(nullptr);
    {
        const ScopedSelect selected(dc, font.get());
        struct Case {
            UINT id;
            ULONG_PTR data;
            const char* text;
            int room;
        };
        // Plain items and skin entries add 20 pixels to the text width, and a submenu entry adds
        // 30. So Exit, measured w pixels wide, must report w + 20. The height is 20 whatever the
        // text.
        const Case cases[] = {
            {CMD_EXIT, 0, "Exit", 20},
            {CMD_ADD_NEW_USERS, 0, "Add New Users", 20},
            {CMD_WINDOW, kSubmenuItemData, "Window", 30},
            {5000, NameData("Neon"), "Neon", 20},
        };
        for (const Case& c : cases) {
            SIZE text;
            GetTextExtentPoint32A(dc, c.text, static_cast<int>(std::strlen(c.text)), &text);
            MEASUREITEMSTRUCT item = {};
            item.CtlType = ODT_MENU;
            item.itemID = c.id;
            item.itemData = c.data;
            MeasureMenuItem(item, font.get());
            EXPECT_EQ(static_cast<UINT>(text.cx + c.room), item.itemWidth) << c.text;
            EXPECT_EQ(20u, item.itemHeight) << c.text;
        }
    }
    ReleaseDC(nullptr, dc);
}
