// Resource ids of roster's dialogs. The control numbers are the ones every
// client uses, so they are fixed.
#pragma once

// News; Continue is IDCANCEL.
#define IDD_NEWS 116
#define IDX_NEWS_HIDE 1012
#define IDE_NEWS_TEXT 1022

// Away and N/A message; Cancel is IDCANCEL.
#define IDD_AWAY 118
#define IDB_AWAY_CONTINUE 1013
#define IDE_AWAY_TEXT 1022

// Comm Log; Done is IDCANCEL. The tab control is made at run time.
#define IDD_COMM_LOG 120
#define IDB_LOG_CLEAR 3
#define IDB_LOG_DELETE 5
#define IDL_LOG_OUTGOING 1022
#define IDL_LOG_INCOMING 1023
#define IDL_LOG_ALL 1024
#define IDC_LOG_TABS 1050

// Game information: Quake II and Subspace. Exit is IDCANCEL.
#define IDD_GAME_QUAKE2 101
#define IDD_GAME_SUBSPACE 117
#define IDB_GAME_JOIN 1000
#define IDB_GAME_UPDATE 1001
#define IDE_GAME_SERVER 1002
#define IDE_GAME_NAME 1003
#define IDE_GAME_NUMBER 1004
#define IDE_GAME_MAP 1005
#define IDE_GAME_ADDRESS 1006
#define IDE_GAME_USERS 1007
#define IDT_GAME_STATUS 1008
#define IDE_GAME_ZONE 1010
#define IDE_GAME_PLAYER 1011
#define IDE_GAME_NICK 1025
// The Quake II banner and the Subspace icon, both shown in control 1009.
#define IDB_GAME_BANNER 103
#define IDI_GAME_SUBSPACE 104
#define IDC_GAME_ART 1009

// User Info; Done is IDCANCEL.
#define IDD_USER_INFO 119
#define IDB_INFO_UPDATE 1001
#define IDT_INFO_STATUS 1008
#define IDE_INFO_FIRST 1016
#define IDE_INFO_LAST 1017
#define IDE_INFO_NUMBER 1018
#define IDE_INFO_EMAIL 1020
#define IDB_INFO_EMAIL 1021
#define IDE_INFO_NICK 1025
