// The state of one scanner window, hung on its window layer record from the
// window's creation until it closes. Only the window thread touches it: the
// engine's threads ask through messages.
#pragma once

#include <windows.h>

#include <vector>

#include "ScanSettings.h"
#include "ServerRow.h"
#include "Owned.h"

enum StopReason { STOP_NONE = 0, STOP_BY_USER = 5, STOP_TO_CLOSE = 10 };

struct ScanState {
    HWND parent = nullptr;
    HWND window = nullptr;
    int game = 0;
    HWND serverList = nullptr;
    HWND playerList = nullptr;
    HWND ruleList = nullptr;
    HWND leftPane = nullptr;
    HWND toolbar = nullptr;
    HWND statusBar = nullptr;
    int updated = 0;
    int timedOut = 0;
    // A row's index is its list item's lParam; a freed row leaves an empty slot.
    std::vector<ServerRow*> rows;
    DWORD coordinator = 0;
    OwnedThread coordinatorThread;  // of the last scan started; joined by StopScanAndWait
    bool scanning = false;
    bool stopPending = false;
    int listLines = 0;
    StopReason stopReason = STOP_NONE;
    ScanSettings settings = {};
};
