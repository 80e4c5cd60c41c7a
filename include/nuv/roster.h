// roster: the contact list library. The list and its file, the event queue,
// the painted list, the ping thread, the comm log, user and game info, away
// messages and news.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "client_records.h"

extern "C" {
// Reads "list.dat"; called once at start, with the main window.
void DU_Init(void* mainWindow);
// Stops the ping thread, writes "list.dat" and every contact's queued
// messages, and lets the contacts go; called once at quit, before unloading.
void DU_Shutdown(void);
void DU_AddUser(USER_INFO_STRUCT info, bool loading);
void DW_GotInfoRes(SEARCH_INFO_STRUCT* info);
void DU_IPInfo(IP_INFO_STRUCT* info);
void DU_RefreshIP(unsigned serverSocket);
void DU_StatusChange(unsigned long ownNumber, bool online);
void DU_Offline(void);
char* DU_GetVar(unsigned long number, unsigned long index);
bool DU_IsVar(unsigned long number, int index);
void DU_Query(unsigned long number);
void DU_NewEvent(char* block, int length, unsigned socket, in_addr sender, bool relayed);
bool DU_DoNextEvent(void);
void DU_UserEvent(void);
bool DU_EventIcon(bool phase, char* iconName, char* title);
void DU_KillEvent(void* event);
void DU_Paint(void* dc, RECT listRect);
// Adds to `region` (an HRGN) what the rows the last DU_Paint drew would now
// look different in: the reach of every row that changed, came or went.
// True when anything was added.
bool DU_ListStale(RECT listRect, void* region);
void DU_Hilight(int x, int y, RECT listRect);
bool DU_RClick(void);
void DU_Up(void);
void DU_Down(void);
void DU_View(int view);
void* DU_Balloon(void);
void DU_RCommand(unsigned short command);
void DU_StartPingThread(void);
void DU_StopPingThread(void);
void DU_Info(unsigned long number, in_addr address, unsigned short status, bool answered);
void DU_LogMsg(USER_INFO_STRUCT user, char* text, int length, bool outgoing);
void DU_GameInfo(GAME_INFO* info, unsigned long number);
int DU_EditAway(unsigned short status);
void DU_ShowNews(void);
bool DU_ShowAway(unsigned long number, bool mark, unsigned short* statusOut);
}
