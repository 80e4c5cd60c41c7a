// What the library asks of the main program, by window messages to the main
// window given to DU_Init. Never call these with the table lock held.
#pragma once

#include <winsock2.h>

#include "records.h"

unsigned long OwnNumber();
unsigned OwnStatus();
// The own status as ping datagrams carry it to contacts: a connected status
// (300 or more), or 0 for none.
uint16_t AnnouncedStatus();
// 0 while not connected to the server.
SOCKET ServerSocket();
// The own game record, the main program's; null when none.
const GAME_INFO* OwnGame();

// Invalidates the list rectangle without erasing.
void RepaintList();
// Sorts the table under the lock, then repaints.
void SortAndRepaint();

// A file of the list's that could not be written: noted for the debugger
// and told to the user in a box that the main window opens when it comes to
// it (never here: this may run inside a socket notice). At most one box a
// minute, however many saves fail.
void ReportFailedSave(const char* path);

// Server requests for a contact (no server connection: nothing is sent).
void RequestDetails(uint32_t number);  // 1095 then 1045
void RequestAddress(uint32_t number);  // 1045
