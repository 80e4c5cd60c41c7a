// "(NUV) File Xfer": the transfer itself on either side, with a small chat.
#pragma once

#include <windows.h>

struct TransferSession;

// Takes the session over, freeing it when the window closes. Null when the
// window could not be made: the session stays the caller's then.
HWND OpenTransferWindow(TransferSession* session);
