// The second road of a message: nuvd's store and forward, on the main
// program's server connection. Only sends: the answer (1405) arrives on that
// connection, which belongs to the main program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "records.h"

enum class RelayResult {
    Sent,
    NotConnected,  // the main window has no server connection
    Failed,        // the connection would not take the request
};

// `stamp`: the message's own, the same as on the direct road.
RelayResult RelayThroughServer(HWND mainWindow, uint32_t addressee, uint32_t sender, FILETIME_RAW stamp,
                               const std::string& text);
