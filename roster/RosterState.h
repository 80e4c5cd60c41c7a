// The library's one set of state: the contact table with the lock it shares
// with the ping thread, the main window and the list's place on it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "CriticalSection.h"

#include "ContactTable.h"
#include "ListPainter.h"
#include "SeenEvents.h"

struct RosterState {
    // Guards the table and the contacts' ping and status fields. Never held
    // while sending a window message or pinging.
    CriticalSection lock;
    ContactTable table;
    HINSTANCE instance = nullptr;  // the library's module: its dialog templates
    HWND mainWindow = nullptr;
    // Between DU_Init and DU_Shutdown: the contacts came from "list.dat" and
    // go back to it. Window thread only.
    bool started = false;
    RECT listRect = {};
    // What the last DU_Paint drew, to tell the main window which rows
    // changed since. Window thread only.
    RECT paintedList = {};
    std::vector<RowToPaint> paintedRows;
    int scrollOffset = 0;
    int view = 0;
    // The events queued this run, as they arrived; window thread only.
    SeenEvents seen;
};

RosterState& Roster();

// UTC now, as stored in event headers and logs.
FILETIME_RAW UtcNow();
