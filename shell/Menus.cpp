/*
 * Builds the main window's popup menus from lists of `Line` written top to bottom. `Fill` walks
 * each list backwards because `PopupMenu` inserts every item at the top. Submenus are built first
 * as locals and named by pointer in a `Line`; `Fill` moves them into their parent, which then owns
 * them. Check marks come from the settings as read at build time. The contact menu depends on
 * whether the contact is temporary and on its status code.
 */
#include "Menus.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "CommandIds.h"
#include "SettingsFile.h"
#include "codes.h"

namespace {

// One line of a menu: a plain item, or a submenu entry when `submenu` is set.
struct Line {
    // `data` becomes the item data, for example the checked mark. `submenu` points at a local menu
    // that `Fill` empties by moving it into the parent.
    UINT id;
    ULONG_PTR data = 0;
    PopupMenu* submenu = nullptr;
};

ULONG_PTR Checked(bool on)
{
    return on ? kCheckedItemData : 0;
}

// Items go in at the top: insert from the bottom line up.
void Fill(PopupMenu& menu, std::initializer_list<Line> topToBottom)
{
    // Lines {A, B, C} are inserted as C, then B, then A, each at the top, which leaves them shown
    // as A, B, C.
    for (auto line = std::rbegin(topToBottom); line != std::rend(topToBottom); ++line) {
        if (line->submenu)
            menu.addSubmenu(line->id, std::move(*line->submenu));
        else
            menu.addItem(line->id, line->data);
    }
}

PopupMenu Menu(std::initializer_list<Line> topToBottom)
{
    PopupMenu menu;
    Fill(menu, topToBottom);
    return menu;
}

PopupMenu SkinsMenu(const std::vector<std::string>& skinNames)
{
    // Inserted in list order, so shown in reverse list order.
    PopupMenu menu;
    // Skin i gets command `CMD_FIRST_SKIN` + i, so the command picks the skin by its place in
    // `skinNames`.
    for (size_t i = 0; i < skinNames.size(); ++i)
        menu.addSkinItem(CMD_FIRST_SKIN + static_cast<UINT>(i), skinNames[i]);
    return menu;
}

PopupMenu GameMenu(UINT location, UINT launch)
{
    return Menu({{location}, {launch}});
}

}  // namespace

PopupMenu BuildMainMenu(const SettingsFile& settings, const std::vector<std::string>& skinNames)
{
    // Dock below 10 checks Undock, 10 checks Dock Left and 20 checks Dock Right. A value such as
    // 15 checks none of them. On Top is checked only for 1.
    const int onTop = settings.readInt("Window", "OnTop");
    const int dock = settings.readInt("Window", "Dock");
    PopupMenu docking = Menu({{CMD_UNDOCK, Checked(dock < 10)},
                              {CMD_DOCK_LEFT, Checked(dock == 10)},
                              {CMD_DOCK_RIGHT, Checked(dock == 20)}});
    PopupMenu skins = SkinsMenu(skinNames);
    PopupMenu window = Menu({{CMD_DOCK, 0, &docking}, {CMD_SKINS, 0, &skins}, {CMD_ON_TOP, Checked(onTop == 1)}});
    return Menu({{CMD_ADD_NEW_USERS}, {CMD_WINDOW, 0, &window}, {CMD_ABOUT}, {CMD_EXIT}});
}

PopupMenu BuildStatusMenu()
{
    return Menu({{CMD_AVAILABLE}, {CMD_AWAY}, {CMD_NA}, {CMD_OFFLINE}});
}

PopupMenu BuildViewMenu(const SettingsFile& settings)
{
    const int view = settings.readInt("NUV", "View");
    PopupMenu choices = Menu({{CMD_VIEW_ONLINE, Checked(view == 1)},
                              {CMD_VIEW_OFFLINE, Checked(view == 2)},
                              {CMD_VIEW_ALL, Checked(view == 0)}});
    return Menu({{CMD_VIEW, 0, &choices}});
}

PopupMenu BuildGameLaunchMenu()
{
    PopupMenu prefs = Menu({{CMD_GAME_ADD}, {CMD_AUTO_SEARCH}});
    PopupMenu unreal = GameMenu(CMD_UNREAL_LOCATION, CMD_UNREAL_LAUNCH);
    PopupMenu quake = GameMenu(CMD_QUAKE_LOCATION, CMD_QUAKE_LAUNCH);
    PopupMenu quake2 = Menu({{CMD_QUAKE2_LOCATION}, {CMD_QUAKE2_LAUNCH}, {CMD_QUAKE2_SCAN}, {CMD_QUAKE2_DELETE}});
    PopupMenu subspace = GameMenu(CMD_SUBSPACE_LOCATION, CMD_SUBSPACE_LAUNCH);
    PopupMenu tanarus = GameMenu(CMD_TANARUS_LOCATION, CMD_TANARUS_LAUNCH);
    PopupMenu fireteam = GameMenu(CMD_FIRETEAM_LOCATION, CMD_FIRETEAM_LAUNCH);
    return Menu({{CMD_GAME_PREFS, 0, &prefs},
                 {CMD_UNREAL, 0, &unreal},
                 {CMD_QUAKE, 0, &quake},
                 {CMD_QUAKE2, 0, &quake2},
                 {CMD_SUBSPACE, 0, &subspace},
                 {CMD_TANARUS, 0, &tanarus},
                 {CMD_FIRETEAM, 0, &fireteam}});
}

std::unique_ptr<PopupMenu> BuildContactMenu(const char* temporaryFlag, const char* status)
{
    // A contact that is temporary (any non-empty flag) gets only Add to List and Delete.
    if (!temporaryFlag || !status)
        return nullptr;
    auto menu = std::make_unique<PopupMenu>();
    if (*temporaryFlag) {
        Fill(*menu, {{CMD_ADD_TO_LIST}, {CMD_DELETE}});
        return menu;
    }
    uint16_t code;
    // The status code is the first two bytes of `status`, in the machine's byte order.
    std::memcpy(&code, status, sizeof code);

    // Bottom line first: items go in at the top.
    if (code == STATUS_QUAKE2)
        menu->addItem(CMD_QUAKE2_INFO, 0);
    else if (code == STATUS_SUBSPACE)
        menu->addItem(CMD_SUBSPACE_INFO, 0);
    Fill(*menu, {{CMD_INFO}, {CMD_EMAIL}, {CMD_COMM_LOG}, {CMD_PING}, {CMD_DELETE}});
    if (IsConnectedStatus(code))
        Fill(*menu, {{CMD_FILE}, {CMD_CHAT}});
    // The finished order for a connected Quake II contact is: Message, File, Chat, Info, Email,
    // Comm Log, Ping, Delete, then Quake II Info.
    menu->addItem(CMD_MESSAGE, 0);
    return menu;
}
