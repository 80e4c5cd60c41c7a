// The received message window ("NUVGotMsg"): one message or system message
// from the contact list's event queue, with Reply and Close. It owns the
// event until it closes, then releases it to the contact list.
#pragma once

#include <windows.h>

#include "client_records.h"

// Copies what it needs from `info`; the block behind it is read before
// returning. The event is released when the window closes, or at once when
// there is nothing to show.
HWND OpenShowWindow(const GOT_MSG_INFO_STRUCT* info, void* event);
