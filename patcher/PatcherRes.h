// Resource ids of the patcher's two dialogs.
#pragma once

#define IDD_PATCHER 101
#define IDD_SERVERS 102

#define IDP_PROGRESS 1000
#define IDT_STATUS 1001
#define IDB_CONNECT 1004
#define IDL_SERVERS 1005
#define IDT_CHOOSE 1006
#define IDG_DOWNLOAD 1007

// Posted to dialog 101 once the size is known: the download may start.
#define IDM_DOWNLOAD 1100
