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
