// "(NUV) File Xfer": the transfer itself on either side, with a small chat.
#pragma once

#include <windows.h>

#include <memory>

struct TransferSession;

// Gives the session to a new transfer window, which frees it when it closes,
// without the list view of the window it came from. False when that window
// could not be made: the session stays the caller's then.
bool HandOverToTransfer(std::unique_ptr<TransferSession>& session);
