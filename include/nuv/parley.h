// parley: person-to-person chat and file transfer.
#pragma once

#include "client_records.h"

extern "C" {
void DC_SendInvite(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow);
void DC_ShowInvite(GOT_CHAT_INFO_STRUCT* info, void* event);
void DC_SendFiles(USER_INFO_STRUCT peer, unsigned long ownNumber, void* mainWindow);
void DC_ShowFile(GOT_CHAT_INFO_STRUCT* info, void* event);
}
