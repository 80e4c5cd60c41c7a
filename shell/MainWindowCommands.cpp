// The main window's commands, popup menus and tray icon clicks.
#include <cstring>

#include "CommandIds.h"
#include "Commands.h"
#include "ErrorReporter.h"
#include "GameLauncher.h"
#include "MainWindow.h"
#include "MenuItemPainter.h"
#include "Menus.h"
#include "Program.h"
#include "SettingsFile.h"
#include "codes.h"
#include "enlist.h"
#include "roster.h"
#include "sonar.h"

namespace {

// Where a hot spot's menu opens: a corner of the spot's rectangle, or the
// cursor (0,0) when the command came from elsewhere.
POINT SpotCorner(const RECT* spot, bool bottom)
{
    if (!spot)
        return {0, 0};
    // The status and main menus open at the spot's top left corner and grow upward through
    // TPM_BOTTOMALIGN. The game and view menus open at the bottom left corner and drop down.
    return {spot->left, bottom ? spot->bottom : spot->top};
}

// Hot spots hand their rectangle with these commands; any other lParam is
// not ours to read.
bool CarriesSpot(unsigned command)
{
    return command == CMD_MAIN_MENU || command == CMD_STATUS_MENU || command == CMD_GAME_MENU ||
           command == CMD_VIEW_MENU;
}

bool IsGameLaunchOrLocation(unsigned command)
{
    // FindGame may match other commands of a game's row; only its launch and location commands
    // count here.
    const GameRow* game = FindGame(command);
    return game && (command == game->launchCommand || command == game->locationCommand);
}

void Track(const PopupMenu& menu, HWND window, POINT at, UINT flags)
{
    menu.track(window, at.x, at.y, flags);
}

}  // namespace

LRESULT MainWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    const unsigned command = LOWORD(wParam);
    // Only for the four menu commands is lParam read as a RECT pointer; for every other command
    // spot stays null.
    const RECT* spot = CarriesSpot(command) ? reinterpret_cast<const RECT*>(lParam) : nullptr;
    // The order of the tests matters. Every id from CMD_FIRST_SKIN upward is a skin choice.
    // Contact and unbuilt game ids are caught before the game lookup, and whatever remains goes to
    // runCommand.
    if (command >= CMD_FIRST_SKIN) {
        painter().selectSkinByCommand(command);
        InvalidateRect(window_, nullptr, FALSE);
    } else if (IsContactCommand(command)) {
        DU_RCommand(static_cast<unsigned short>(command));
    } else if (IsUnbuiltGameCommand(command)) {
        Program::errors().noteBox("Not yet implemented");
    } else if (IsGameLaunchOrLocation(command)) {
        runGameCommand(command);
    } else {
        runCommand(command, spot);
    }
    return 0;
}

void MainWindow::runGameCommand(unsigned command)
{
    // FindGame cannot return null here, because onCommand calls this only after
    // IsGameLaunchOrLocation matched the command.
    if (FindGame(command)->launchCommand == command)
        LaunchGame(command, nullptr, window_, server_);
    else
        ChooseGameLocation(command, window_);
}

void MainWindow::runCommand(unsigned command, const RECT* spot)
{
    switch (command) {
    case CMD_MAIN_MENU:
        openMainMenu(SpotCorner(spot, false));
        break;
    case CMD_STATUS_MENU:
        Track(BuildStatusMenu(), window_, SpotCorner(spot, false), TPM_BOTTOMALIGN);
        break;
    case CMD_GAME_MENU:
        Track(BuildGameLaunchMenu(), window_, SpotCorner(spot, true), 0);
        break;
    case CMD_VIEW_MENU:
        Track(BuildViewMenu(Program::settings()), window_, SpotCorner(spot, true), 0);
        break;
    case CMD_EXIT:
        PostQuitMessage(0);
        break;
    case CMD_AVAILABLE:
    case CMD_OFFLINE:
    case CMD_AWAY:
    case CMD_NA:
        server_.statusCommand(command);
        break;
    case CMD_ABOUT:
        ShowAbout();
        break;
    case CMD_ON_TOP:
        ToggleOnTop(window_);
        break;
    case CMD_ADD_NEW_USERS:
        // Both calls receive the current server socket from server_.
        DZ_Find(window_, server_.connectedSocket());
        DU_RefreshIP(server_.connectedSocket());
        break;
    case CMD_DOCK_LEFT:
        applyEdge(DockBar::LEFT);
        break;
    case CMD_DOCK_RIGHT:
        applyEdge(DockBar::RIGHT);
        break;
    case CMD_UNDOCK:
        applyEdge(DockBar::NONE);
        // applyEdge releases the dock bar first, and undock then gives the window back its free
        // height in the middle of the screen.
        undock();
        break;
    case CMD_QUAKE2_SCAN:
        scanQuake2();
        break;
    case CMD_VIEW_ONLINE:
        // SetView takes 1 for online contacts, 2 for offline contacts and 0 for all of them, as
        // these three cases pass.
        SetView(1);
        break;
    case CMD_VIEW_OFFLINE:
        SetView(2);
        break;
    case CMD_VIEW_ALL:
        SetView(0);
        break;
    default:
        break;  // scrolling and the rest happen on the hot spots themselves
    }
}

void MainWindow::scanQuake2()
{
    char folder[260];
    // The scan starts when the saved Quake II folder can be read or, failing that, when choosing
    // the location succeeds.
    if (Program::settings().read("Quake II", "Dir", folder, sizeof folder) ||
        ChooseGameLocation(CMD_QUAKE2_LOCATION, window_))
        DG_StartSpy(window_, STATUS_QUAKE2);
}

void MainWindow::openMainMenu(POINT at)
{
    Track(BuildMainMenu(Program::settings(), painter().skinNames()), window_, at, TPM_BOTTOMALIGN);
}

void MainWindow::openContactMenu(POINT at)
{
    const auto menu = BuildContactMenu(DU_GetVar(0, 5), DU_GetVar(0, 10));
    // BuildContactMenu can return an empty result, and then no menu opens.
    if (menu)
        Track(*menu, window_, at, 0);
}

LRESULT MainWindow::onMeasureItem(WPARAM, LPARAM lParam)
{
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Only owner-drawn menu items are measured with the 14-point font; any other control gets
    // FALSE.
    if (item->CtlType != ODT_MENU)
        return FALSE;
    MeasureMenuItem(*item, painter().font14());
    return TRUE;
}

LRESULT MainWindow::onDrawItem(WPARAM, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item->CtlType != ODT_MENU)
        return FALSE;
    DrawMenuItem(*item, {painter().font14(), painter().blueBrush(), painter().skinName()});
    return TRUE;
}

LRESULT MainWindow::onTray(WPARAM, LPARAM mouseMessage)
{
    // A double click first gives DU_DoNextEvent a chance. Only when it returns false is the window
    // shown and brought to the front.
    if (mouseMessage == WM_LBUTTONDBLCLK && !DU_DoNextEvent()) {
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        // A menu opened from the tray has no spot, so it opens at 0,0.
        openMainMenu({0, 0});
    }
    return 0;
}

LRESULT MainWindow::onLaunchGame(WPARAM record, LPARAM status)
{
    const auto* server = reinterpret_cast<const GAME_INFO*>(record);
    if (!server)
        return 0;
    // The record is copied into the own game before launching. Quake II's connect parameters are
    // built from that copy. Any other status, or empty parameters, launches with null.
    std::memcpy(&server_.ownGame(), server, sizeof(GAME_INFO));
    const std::string parameters = status == STATUS_QUAKE2 ? ConnectParameters(server_.ownGame()) : "";
    LaunchGame(static_cast<unsigned>(status), parameters.empty() ? nullptr : parameters.c_str(), window_, server_);
    return 0;
}
