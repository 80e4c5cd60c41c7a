// enlist: the registration and search wizards.
#pragma once

#include <windows.h>

#include "records.h"

extern "C" {
bool DZ_Signup(HWND mainWindow, USER_INFO_STRUCT* account, unsigned serverSocket);
bool DZ_Find(HWND mainWindow, unsigned serverSocket);
void DZ_Message(PACKET_DATA packet, unsigned serverSocket);
}
