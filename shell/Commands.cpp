/*
 * Decides which part of the program handles a command number, using ranges of the CMD_ ids, and
 * carries out the settings switches for on-top and view, plus the About box.
 */
#include "Commands.h"

#include <cstdio>

#include "CommandIds.h"
#include "Network.h"
#include "Program.h"
#include "SettingsFile.h"
#include "facade.h"
#include "iconpack.h"
#include "roster.h"

bool IsContactCommand(unsigned command)
{
    // The ranges rely on the numeric order of the CMD_ constants; an id added inside a range is
    // classified with it.
    return (command >= CMD_MESSAGE && command <= CMD_CHAT) || command == CMD_QUAKE2_INFO ||
           (command >= CMD_SUBSPACE_INFO && command <= CMD_FILE) || command == CMD_INFO || command == CMD_COMM_LOG;
}

bool IsUnbuiltGameCommand(unsigned command)
{
    return (command >= CMD_UNREAL && command <= CMD_QUAKE2_DELETE) || command == CMD_AUTO_SEARCH;
}

void ToggleOnTop(HWND window)
{
    // A stored value of 0 or less turns on-top on; any positive value turns it off.
    const int onTop = Program::settings().readInt("Window", "OnTop") <= 0 ? 1 : 0;
    Program::settings().writeInt("Window", "OnTop", onTop);
    SetWindowPos(window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetView(int view)
{
    Program::settings().writeInt("NUV", "View", view);
    // The view passed on is the value read back, not `view` itself.
    DU_View(Program::settings().readInt("NUV", "View"));
}

void ShowAbout()
{
    char text[1024];
    std::snprintf(text, sizeof text, "%s %s (v%s) (Preview)\r\nBuild %ld [%s]\r\n\r\n%s\r\nInternet: %s",
                  Network::kProductName, Network::kLongName, Network::kVersion, Network::kBuild, Network::kBuildDate,
                  Network::kOwnership, Network::kWebAddress);
    DW_Info("About NUV", text, DR_Icon("On"));
}
