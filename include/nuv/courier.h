// courier: the message dialogs. Composes and sends messages to a contact and
// shows received messages and system messages.
#pragma once

#include "client_records.h"

extern "C" {
void DM_Send(USER_INFO_STRUCT user, unsigned short status, unsigned long ownNumber,
             HWND mainWindow);
void DM_Show(GOT_MSG_INFO_STRUCT* info, void* event);
// The server's answer (1405) to a message sent through it, for the compose
// window that waits for it. FALSE when none waits for one to that
// addressee; `reason` is the server's text for a refusal.
BOOL DM_RelayAnswer(unsigned long addressee, BOOL accepted, const char* reason);
}
