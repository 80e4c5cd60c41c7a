// parley: person-to-person chat and file transfer.
#pragma once

#include "client_records.h"

extern "C" {
void DC_SendInvite(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow);
void DC_ShowInvite(GOT_CHAT_INFO_STRUCT* info, void* event);
void DC_SendFiles(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow);
void DC_ShowFile(GOT_CHAT_INFO_STRUCT* info, void* event);

// The call the dialogs make upwards, into the contact list library (roster's
// DU_KillEvent), which hands its table down when it is loaded and takes it
// back when it is unloaded.
struct DC_HOOKS {
    // Hands a shown invitation or offer back; its block is freed.
    void (*killEvent)(void* event);
};
// Copies the table; null takes it back. Without a function, released
// events are simply forgotten.
void DC_SetHooks(const DC_HOOKS* hooks);
}
