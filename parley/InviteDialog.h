// The invite dialog: the user writes a subject and invites a contact to a
// chat; on acceptance the connection moves to a new chat window.
#pragma once

#include <windows.h>

#include "records.h"

void OpenInviteDialog(const USER_INFO_STRUCT& peer, unsigned long ownNumber, HWND mainWindow);
