// Resource ids of courier's dialogs, one range per dialog.
#pragma once

// Compose window (100-199); Send is IDOK, Cancel IDCANCEL.
#define IDD_SEND_MESSAGE 100
#define IDT_SEND_NUMBER_LABEL 101
#define IDE_SEND_NUMBER 102
#define IDT_SEND_ADDRESSEE 103
#define IDE_SEND_TEXT 104
#define IDT_SEND_STATUS 105

// Received message window (200-299); Close is IDCANCEL.
#define IDD_SHOW_MESSAGE 200
#define IDT_SHOW_FROM 201
#define IDT_SHOW_TIME 202
#define IDE_SHOW_TEXT 203
#define IDB_SHOW_REPLY 204
