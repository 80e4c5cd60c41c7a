/*
 * Checks how the popup menus are assembled: the order of items, which entries lead to submenus,
 * which carry the check mark, and where a menu opens near the right screen edge. The helpers read
 * each entry back with GetMenuItemInfoA and fail the test for any entry that is not owner-drawn.
 * Submenu also checks for the submenu marker on the entry it follows. TestSettings supplies the
 * settings file that the main and view menus read their check marks from.
 */
#include "Menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CommandIds.h"
#include "TestSettings.h"

namespace {

struct Item {
    UINT id;
    ULONG_PTR data;
    HMENU submenu;
};

// Reads an entry by position, not by id, so repeated ids in a menu do not matter.
Item ItemAt(HMENU menu, int position)
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_TYPE;
    EXPECT_TRUE(GetMenuItemInfoA(menu, position, TRUE, &info));
    EXPECT_EQ(static_cast<UINT>(MFT_OWNERDRAW), info.fType & MFT_OWNERDRAW);
    return {info.wID, info.dwItemData, info.hSubMenu};
}

// Ids as the menu shows them, top to bottom.
std::vector<UINT> Ids(HMENU menu)
{
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(ItemAt(menu, i).id);
    return ids;
}

// The ids that carry a check mark.
std::vector<UINT> CheckedIds(HMENU menu)
{
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const Item item = ItemAt(menu, i);
        if (item.data == kCheckedItemData)
            ids.push_back(item.id);
    }
    return ids;
}

// Returns the submenu of the first entry with this id. Otherwise it records a failure and returns
// null; a chained Submenu or Ids call on null then finds no entries.
HMENU Submenu(HMENU menu, UINT id)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const Item item = ItemAt(menu, i);
        if (item.id == id) {
            EXPECT_EQ(kSubmenuItemData, item.data) << "submenu entry " << id;
            return item.submenu;
        }
    }
    ADD_FAILURE() << "no submenu " << id;
    return nullptr;
}

using IdList = std::vector<UINT>;

}  // namespace

// Each addItem lands above the earlier ones: adding 7, 13 and 16 shows 16, 13 and 7 from the top.
// The item data travels with its entry.
TEST(PopupMenu, ShowsItemsInReverseOrderOfInsertion)
{
    PopupMenu menu;
    menu.addItem(7, 0);
    menu.addItem(13, kCheckedItemData);
    menu.addItem(16, 0);
    EXPECT_EQ(16u, GetMenuItemID(menu.handle(), 0));
    EXPECT_EQ(13u, GetMenuItemID(menu.handle(), 1));
    EXPECT_EQ(7u, GetMenuItemID(menu.handle(), 2));
    EXPECT_EQ(kCheckedItemData, ItemAt(menu.handle(), 1).data);
}

TEST(PopupMenu, SubmenuEntryCarriesItsMarkAndMenu)
{
    PopupMenu child;
    child.addItem(21, 0);
    const HMENU childHandle = child.handle();
    PopupMenu parent;
    // The child is moved in, and its handle becomes the submenu of entry 18.
    parent.addSubmenu(18, std::move(child));
    const Item entry = ItemAt(parent.handle(), 0);
    EXPECT_EQ(18u, entry.id);
    EXPECT_EQ(kSubmenuItemData, entry.data);
    EXPECT_EQ(childHandle, entry.submenu);
    EXPECT_EQ(nullptr, child.handle());  // the parent destroys it now
}

TEST(PlaceMenu, RightEdgeRule)
{
    struct Case {
        POINT at;
        int screenWidth;
        int x;
        UINT alignment;
    };
    // A menu opening with fewer than 150 pixels left to the right edge is pinned to that edge and
    // right-aligned. On a 1024 screen, 1024 - 874 = 150 still fits, while 1024 - 875 = 149 moves x
    // to 1024. y passes through unchanged.
    const Case cases[] = {
        {{100, 40}, 1024, 100, 0},
        {{874, 40}, 1024, 874, 0},  // exactly 150 left: still fits
        {{875, 40}, 1024, 1024, TPM_RIGHTALIGN},
        {{1023, 5}, 1024, 1024, TPM_RIGHTALIGN},
        {{700, 300}, 800, 800, TPM_RIGHTALIGN},
    };
    for (const Case& c : cases) {
        const MenuPlacement place = PlaceMenu(c.at, c.screenWidth);
        EXPECT_EQ(c.x, place.x) << c.at.x << " on " << c.screenWidth;
        EXPECT_EQ(c.at.y, place.y);
        EXPECT_EQ(c.alignment, place.alignment) << c.at.x << " on " << c.screenWidth;
    }
}

TEST(MainMenu, ItemsAndSubmenus)
{
    TestSettings settings;
    // Built with no skin names, so the Skins submenu has no entries.
    const PopupMenu menu = BuildMainMenu(settings.file(), {});
    EXPECT_EQ((IdList{CMD_ADD_NEW_USERS, CMD_WINDOW, CMD_ABOUT, CMD_EXIT}), Ids(menu.handle()));
    const HMENU window = Submenu(menu.handle(), CMD_WINDOW);
    EXPECT_EQ((IdList{CMD_DOCK, CMD_SKINS, CMD_ON_TOP}), Ids(window));
    EXPECT_EQ((IdList{CMD_UNDOCK, CMD_DOCK_LEFT, CMD_DOCK_RIGHT}), Ids(Submenu(window, CMD_DOCK)));
    EXPECT_EQ(0, GetMenuItemCount(Submenu(window, CMD_SKINS)));  // no skins found
}

TEST(MainMenu, ChecksFollowWindowSettings)
{
    struct Case {
        const char* onTop;  // nullptr: key missing
        const char* dock;
        IdList checkedInWindow;
        IdList checkedInDock;
    };
    // OnTop checks its item only for 1, not for 0, 2 or a missing key. Dock 0, 9 or a missing key
    // checks Undock, 10 checks Left and 20 checks Right. 15 checks nothing.
    const Case cases[] = {
        {nullptr, nullptr, {}, {CMD_UNDOCK}}, {"1", "0", {CMD_ON_TOP}, {CMD_UNDOCK}}, {"0", "10", {}, {CMD_DOCK_LEFT}},
        {"2", "20", {}, {CMD_DOCK_RIGHT}},    {"1", "9", {CMD_ON_TOP}, {CMD_UNDOCK}}, {"0", "15", {}, {}},
    };
    for (const Case& c : cases) {
        TestSettings settings;
        settings.set("Window", "OnTop", c.onTop);
        settings.set("Window", "Dock", c.dock);
        const PopupMenu menu = BuildMainMenu(settings.file(), {});
        const HMENU window = Submenu(menu.handle(), CMD_WINDOW);
        EXPECT_EQ(c.checkedInWindow, CheckedIds(window)) << "OnTop " << (c.onTop ? c.onTop : "missing");
        EXPECT_EQ(c.checkedInDock, CheckedIds(Submenu(window, CMD_DOCK))) << "Dock " << (c.dock ? c.dock : "missing");
    }
}

TEST(MainMenu, SkinsListedFrom5000InReverseListOrder)
{
    TestSettings settings;
    // Skin ids count up from 5000 in list order, and the menu shows the last one first. So Neon
    // gets 5002 and sits on top.
    const PopupMenu menu = BuildMainMenu(settings.file(), {"HiDef", "LoDef", "Neon"});
    const HMENU skins = Submenu(Submenu(menu.handle(), CMD_WINDOW), CMD_SKINS);
    EXPECT_EQ((IdList{5002, 5001, 5000}), Ids(skins));
    const char* expectedNames[] = {"Neon", "LoDef", "HiDef"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(expectedNames[i], reinterpret_cast<const char*>(ItemAt(skins, i).data));
}

TEST(StatusMenu, Items)
{
    const PopupMenu menu = BuildStatusMenu();
    EXPECT_EQ((IdList{CMD_AVAILABLE, CMD_AWAY, CMD_NA, CMD_OFFLINE}), Ids(menu.handle()));
}

TEST(ViewMenu, ChecksTheCurrentView)
{
    struct Case {
        const char* view;
        IdList checked;
    };
    // View 1, 2 and 0 check Online, Offline and All. With the key missing, nothing is checked.
    const Case cases[] = {
        {"1", {CMD_VIEW_ONLINE}},
        {"2", {CMD_VIEW_OFFLINE}},
        {"0", {CMD_VIEW_ALL}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        TestSettings settings;
        settings.set("NUV", "View", c.view);
        const PopupMenu menu = BuildViewMenu(settings.file());
        EXPECT_EQ((IdList{CMD_VIEW}), Ids(menu.handle()));
        const HMENU choices = Submenu(menu.handle(), CMD_VIEW);
        EXPECT_EQ((IdList{CMD_VIEW_ONLINE, CMD_VIEW_OFFLINE, CMD_VIEW_ALL}), Ids(choices));
        EXPECT_EQ(c.checked, CheckedIds(choices)) << "View " << (c.view ? c.view : "missing");
    }
}

TEST(GameLaunchMenu, GamesAndTheirCommands)
{
    const PopupMenu menu = BuildGameLaunchMenu();
    EXPECT_EQ((IdList{CMD_GAME_PREFS, CMD_UNREAL, CMD_QUAKE, CMD_QUAKE2, CMD_SUBSPACE, CMD_TANARUS, CMD_FIRETEAM}),
              Ids(menu.handle()));
    struct Case {
        UINT game;
        IdList items;
    };
    // The ids in each game's submenu, top to bottom. Quake II has four entries and every other
    // game has two.
    const Case cases[] = {
        {CMD_GAME_PREFS, {35, 38}}, {CMD_UNREAL, {44, 43}},  {CMD_QUAKE, {40, 39}},    {CMD_QUAKE2, {48, 47, 37, 36}},
        {CMD_SUBSPACE, {42, 41}},   {CMD_TANARUS, {46, 45}}, {CMD_FIRETEAM, {59, 58}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.items, Ids(Submenu(menu.handle(), c.game))) << "game " << c.game;
}

TEST(ContactMenu, ItemsFollowTheSelectedContact)
{
    struct Case {
        char temporary;
        unsigned short status;
        IdList items;
    };
    // A temporary contact (flag 1) gets only Add To List and Delete, whatever its status. Other
    // contacts get the full list, minus 57 and 26 at status 100. Status 600 adds Quake II info,
    // 615 adds SubSpace info, and 605 adds neither.
    const Case cases[] = {
        {1, 300, {CMD_ADD_TO_LIST, CMD_DELETE}},
        {1, 600, {CMD_ADD_TO_LIST, CMD_DELETE}},
        {0, 100, {22, 61, 56, 62, 24, 23}},
        {0, 300, {22, 57, 26, 61, 56, 62, 24, 23}},
        {0, 400, {22, 57, 26, 61, 56, 62, 24, 23}},
        {0, 600, {22, 57, 26, 61, 56, 62, 24, 23, CMD_QUAKE2_INFO}},
        {0, 615, {22, 57, 26, 61, 56, 62, 24, 23, CMD_SUBSPACE_INFO}},
        {0, 605, {22, 57, 26, 61, 56, 62, 24, 23}},
    };
    for (const Case& c : cases) {
        // The status sits at an odd address, as it may in the contact record.
        char status[3];
        // The test passes only if BuildContactMenu reads the two status bytes without relying on
        // their alignment.
        std::memcpy(status + 1, &c.status, sizeof c.status);
        const auto menu = BuildContactMenu(&c.temporary, status + 1);
        ASSERT_TRUE(menu);
        EXPECT_EQ(c.items, Ids(menu->handle())) << "temporary " << int(c.temporary) << " status " << c.status;
    }
}

TEST(ContactMenu, NoSelectionOpensNothing)
{
    const char flag = 0;
    const unsigned short status = 300;
    // A missing flag or a missing status, or both, yields no menu.
    EXPECT_FALSE(BuildContactMenu(nullptr, nullptr));
    EXPECT_FALSE(BuildContactMenu(&flag, nullptr));
    EXPECT_FALSE(BuildContactMenu(nullptr, reinterpret_cast<const char*>(&status)));
}
