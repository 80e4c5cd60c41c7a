// Watching a running game: when its window is gone the user is back Online,
// and a running Subspace tells where it plays through its own memory.
#pragma once

#include <windows.h>

#include "records.h"

// Only Quake II and Subspace are watched, and only once they had time to
// open their window after the launch.
bool GameWatchDue(unsigned status, DWORD launchTick, DWORD now);

// The window class of a watched game; nullptr for any other status.
const char* WatchedWindowClass(unsigned status);

// True while a top-level window of the watched game exists.
bool WatchedGameRunning(unsigned status);

// Copies the zone and player name of a running Subspace into the record and
// marks its title once with " [NUV]". A game that is not running or cannot
// be read leaves the record as it was.
void RefreshSubspaceData(GAME_INFO& record);
