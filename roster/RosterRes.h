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
