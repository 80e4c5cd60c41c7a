// The chat window: what one side types shows at once, key by key, in the
// other side's window.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "records.h"

// Opens a chat with `peer` over an accepted connection, which the window then
// owns. A socket of 0 (an invitation relayed by the server) leaves the window
// without a connection.
HWND OpenChatWindow(const USER_INFO_STRUCT& peer, SOCKET socket);
