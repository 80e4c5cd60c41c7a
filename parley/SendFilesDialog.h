// "(NUV) Send File": the file queue, its description and the offer to one
// contact, up to the answer.
#pragma once

#include <windows.h>

#include "records.h"

void OpenSendFilesDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow);
