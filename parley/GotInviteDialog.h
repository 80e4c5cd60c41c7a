// The received-invitation dialog: shows who invites and the subject, and
// answers on the connection the invitation came on.
#pragma once

#include <windows.h>

#include "client_records.h"

// Copies `info`; the event block it points to stays the caller's until the
// dialog releases `event` on closing.
void OpenGotInviteDialog(const GOT_CHAT_INFO_STRUCT& info, void* event);
