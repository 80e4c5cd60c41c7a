// Resource ids of parley's chat dialogs. The control numbers are the ones
// every client uses, so they are fixed; the template ids are ours.
#pragma once

// Invite dialog; Cancel is IDCANCEL.
#define IDD_INVITE 110
#define IDT_INVITE_STATUS 1000
#define IDT_INVITE_NUMBER 1004
#define IDE_INVITE_SUBJECT 1022
#define IDT_INVITE_NICK 1025
#define IDB_INVITE 1035

// Received invitation; Decline is IDCANCEL.
#define IDD_GOT_INVITE 120
#define IDT_GOT_NUMBER 1004
#define IDT_GOT_NICK 1005
#define IDE_GOT_SUBJECT 1022
#define IDT_GOT_DATE 1029
#define IDT_GOT_TIME 1030
#define IDB_GOT_ACCEPT 1037

// Chat window.
#define IDD_CHAT 130
#define IDE_CHAT_TYPING 1003
#define IDE_CHAT_PEER 1004
#define IDT_CHAT_STATUS 1005

// Controls the two file offer dialogs share.
#define IDT_FILES_STATUS 1000
#define IDT_FILES_NUMBER 1004
#define IDL_FILES_QUEUE 1015
#define IDT_FILES_COUNT 1021
#define IDE_FILES_DESCRIPTION 1022
#define IDT_FILES_TOTAL 1024

// Send-files dialog; Cancel is IDCANCEL.
#define IDD_SEND_FILES 140
#define IDB_SEND_ADD 1016
#define IDB_SEND_DELETE 1017
#define IDB_SEND_SEND 1023
#define IDT_SEND_NICK 1025
#define IDB_SEND_SAVE 1026
#define IDB_SEND_LOAD 1027
#define IDB_SEND_OPTIONS 1028
#define IDC_SEND_IDLE 1044
#define IDM_FILES 102

// Files-offered dialog; Decline is IDCANCEL.
#define IDD_GOT_FILES 150
#define IDT_GOTF_NICK 1005
#define IDT_GOTF_FOLDER 1026
#define IDB_GOTF_LIST 1027
#define IDT_GOTF_DATE 1029
#define IDT_GOTF_TIME 1030
#define IDB_GOTF_ACCEPT 1037
#define IDB_GOTF_BROWSE 1040
#define IDB_GOTF_DEFAULT 1041

// File transfer options.
#define IDD_FILE_OPTIONS 160
#define IDX_OPT_ADD 1032
#define IDX_OPT_LOAD 1033

// Choice when loading a list into a queue that has files.
#define IDD_LOAD_CHOICE 170
#define IDT_CHOICE_TEXT 1022
#define IDB_CHOICE_ADD 1016
#define IDB_CHOICE_OVERWRITE 1030

// Transfer window; Cancel/Leave is IDCANCEL.
#define IDD_TRANSFER 180
#define IDT_XFER_NUMBER 1004
#define IDT_XFER_NICK 1005
#define IDP_XFER_FILE 1006
#define IDT_XFER_NAME 1007
#define IDT_XFER_SIZE 1008
#define IDT_XFER_FILE_DONE 1009
#define IDT_XFER_RATE 1010
#define IDB_XFER_SKIP 1011
#define IDP_XFER_ALL 1012
#define IDT_XFER_FILE_NUMBER 1013
#define IDE_XFER_PEER 1014
#define IDT_XFER_ALL_DONE 1015
#define IDT_XFER_TOTAL 1016
#define IDT_XFER_STATUS 1017
#define IDT_XFER_FILES_LEFT 1020
#define IDT_XFER_IDLE 1021
#define IDT_XFER_BYTES_LEFT 1022
#define IDT_XFER_ELAPSED 1026
#define IDE_XFER_TYPING 1034

// Transfer finished; Exit is IDCANCEL.
#define IDD_FINISHED 190
#define IDB_DONE_GOTO 3
#define IDB_DONE_OPEN 4
#define IDC_DONE_ACTION 1021
#define IDT_DONE_FOLDER 1043
