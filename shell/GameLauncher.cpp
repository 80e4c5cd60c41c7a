/*
 * Starts games through the shell and records where each game is installed. Every number is first
 * mapped to a row of kGames. LaunchGame reads [section] Dir and File, asks for the location
 * through LocationDialog when Dir is missing, and StoreChosenLocation splits the chosen path into
 * those two keys. The server is told the game's status only after a launch succeeds.
 */
#include "GameLauncher.h"

#include <shellapi.h>
#include <winsock2.h>

#include <cstdio>

#include "ErrorReporter.h"
#include "Program.h"
#include "ServerClient.h"
#include "SettingsFile.h"
#include "codes.h"

namespace {

// FindGame returns the first row whose status or either command matches, so these numbers must not
// repeat across rows.
constexpr GameRow kGames[] = {
    {"Quake", STATUS_QUAKE, 39, 40, "Quake"},      {"Subspace", STATUS_SUBSPACE, 41, 42, "Subspace"},
    {"Unreal", STATUS_UNREAL, 43, 44, "Unreal"},   {"Tanarus", STATUS_TANARUS, 45, 46, "Tanarus"},
    {"Quake II", STATUS_QUAKE2, 47, 48, "Quake2"}, {"Fireteam", STATUS_FIRETEAM, 58, 59, "Fireteam"},
};

// Pairs of display text and pattern; the literal's own terminator supplies the final zero that
// ends the list.
constexpr char kExeFilter[] = "EXE Files (*.exe)\0*.exe\0All Files (*.*)\0*.*\0";
constexpr DWORD kLocationFlags =
    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NODEREFERENCELINKS;

}  // namespace

const GameRow* FindGame(unsigned number)
{
    for (const GameRow& game : kGames) {
        if (number == game.status || number == game.launchCommand || number == game.locationCommand)
            return &game;
    }
    return nullptr;
}

LocationDialog::LocationDialog(const GameRow& game, HWND owner)
{
    std::snprintf(title_, sizeof title_, "Choose %s Location", game.section);
    // A missing key leaves a buffer empty: the dialog then opens where it likes.
    if (!Program::settings().read(game.section, "Dir", folder_, sizeof folder_))
        folder_[0] = '\0';
    if (!Program::settings().read(game.section, "File", file_, sizeof file_))
        file_[0] = '\0';
    // The request points at the member buffers, which is why the object cannot be copied.
    request_.lStructSize = sizeof request_;
    request_.hwndOwner = owner;
    request_.lpstrFilter = kExeFilter;
    request_.lpstrFile = file_;
    request_.nMaxFile = sizeof file_;
    request_.lpstrInitialDir = folder_;
    request_.lpstrTitle = title_;
    request_.lpstrDefExt = "exe";
    request_.Flags = kLocationFlags;
}

void StoreChosenLocation(const GameRow& game, const char* path, WORD fileOffset)
{
    const std::string full = path;
    // For "C:\Games\q2.exe" with offset 9 this gives File "q2.exe" and Dir "C:\Games\". An offset
    // past the end gives an empty File and the whole path as Dir.
    const size_t nameStart = fileOffset < full.size() ? fileOffset : full.size();
    Program::settings().write(game.section, "File", full.c_str() + nameStart);
    Program::settings().write(game.section, "Dir", full.substr(0, nameStart).c_str());
}

bool ChooseGameLocation(unsigned number, HWND owner)
{
    const GameRow* game = FindGame(number);
    if (!game)
        return false;
    LocationDialog dialog(*game, owner);
    if (!dialog.run())
        return false;
    StoreChosenLocation(*game, dialog.request().lpstrFile, dialog.request().nFileOffset);
    return true;
}

bool LaunchGame(unsigned number, const char* parameters, HWND mainWindow, ServerClient& server)
{
    const GameRow* game = FindGame(number);
    if (!game)
        return false;
    char folder[260] = {};
    char file[260] = {};
    if (!Program::settings().read(game->section, "Dir", folder, sizeof folder)) {
        // If the user cancels the dialog, the launch fails without an error box.
        if (!ChooseGameLocation(number, mainWindow))
            return false;
        // Read again, since the dialog has just written Dir.
        Program::settings().read(game->section, "Dir", folder, sizeof folder);
    }
    Program::settings().read(game->section, "File", file, sizeof file);

    HINSTANCE result = ShellExecuteA(mainWindow, "open", file, parameters, folder, SW_SHOWNORMAL);
    // ShellExecuteA reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
        return Program::errors().errorBox("Error launching (%s)", game->section);
    server.statusCommand(game->status);
    return true;
}

std::string ConnectParameters(const GAME_INFO& server)
{
    in_addr address;
    // `serverAddress` is stored directly, so it must already be in network byte order for
    // inet_ntoa to print it correctly.
    address.s_addr = server.serverAddress;
    char text[64];
    // inet_ntoa returns a shared buffer, so it is copied into `text` at once.
    std::snprintf(text, sizeof text, "+connect %s:%d", inet_ntoa(address), static_cast<int>(server.serverPort));
    return text;
}
