// Starting the user's games through the shell, and asking where a game is
// installed. Paths live in the settings file, one section per game.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "records.h"

class ServerClient;

struct GameRow {
    const char* section;  // settings section and display name
    unsigned status;
    unsigned launchCommand;
    unsigned locationCommand;
    const char* icon;
};

// The row for a launch command, location command or status; nullptr for
// any other number.
const GameRow* FindGame(unsigned number);

// The open dialog that asks for a game's program, with the buffers it
// writes into. Not copyable: the request points into the object itself.
class LocationDialog {
public:
    LocationDialog(const GameRow& game, HWND owner);
    LocationDialog(const LocationDialog&) = delete;
    LocationDialog& operator=(const LocationDialog&) = delete;

    const OPENFILENAMEA& request() const { return request_; }
    // True when the user chose a file.
    bool run() { return GetOpenFileNameA(&request_) != FALSE; }

private:
    char title_[64];
    char folder_[256] = {};
    char file_[260] = {};
    OPENFILENAMEA request_ = {};
};

// Writes [section] File = the file name and Dir = the folder part with its
// trailing separator; `fileOffset` is where the name starts in `path`.
void StoreChosenLocation(const GameRow& game, const char* path, WORD fileOffset);

bool ChooseGameLocation(unsigned number, HWND owner);
bool LaunchGame(unsigned number, const char* parameters, HWND mainWindow, ServerClient& server);

// "+connect a.b.c.d:port" for a Quake II server record.
std::string ConnectParameters(const GAME_INFO& server);
