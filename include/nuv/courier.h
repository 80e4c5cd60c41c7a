// courier: the message dialogs. Composes and sends messages to a contact and
// shows received messages and system messages.
#pragma once

#include "client_records.h"

extern "C" {
void DM_Send(USER_INFO_STRUCT user, unsigned short status, unsigned long ownNumber, HWND mainWindow);
void DM_Show(GOT_MSG_INFO_STRUCT* info, void* event);
// The server's answer (1405) to a message sent through it, for the compose
// window that waits for it. FALSE when none waits for one to that
// addressee; `reason` is the server's text for a refusal.
BOOL DM_RelayAnswer(unsigned long addressee, BOOL accepted, const char* reason);

// The calls the windows make upwards, into the contact list library
// (roster's DU_LogMsg and DU_KillEvent), which hands its table down when it
// is loaded and takes it back when it is unloaded.
struct DM_HOOKS {
    // Appends a text to the contact's comm log.
    void (*logMsg)(USER_INFO_STRUCT user, char* text, int length, bool outgoing);
    // Hands a shown event back; its block is freed.
    void (*killEvent)(void* event);
};
// Copies the table; null takes it back. A call without a function is not
// made: nothing is logged and shown events are simply forgotten.
void DM_SetHooks(const DM_HOOKS* hooks);
}
