// Records handed between the client's deliverables in memory: they hold
// window handles and pointers, so they only exist in the 32-bit client.
#pragma once

#include <windows.h>

#include "records.h"

static_assert(sizeof(void*) == 4, "the client's records need 4-byte pointers");
static_assert(sizeof(FILETIME) == sizeof(FILETIME_RAW), "FILETIME layout");

#pragma pack(push, 1)

// What the contact list hands courier's DM_Show for a message or system message.
struct GOT_MSG_INFO_STRUCT {
    void* event;  // released by the receiver with DU_KillEvent
    USER_INFO_STRUCT user;
    uint16_t userStatus;
    uint8_t padding[2];
    uint32_t ownNumber;
    HWND mainWindow;
    uint32_t zero;
    char* eventData;  // header and payload, alive until DU_KillEvent
};

// What the contact list hands parley's DC_ShowInvite and DC_ShowFile.
struct GOT_CHAT_INFO_STRUCT {
    void* event;  // zero as sent; the receiver stores its handle here
    USER_INFO_STRUCT user;
    uint32_t ownNumber;
    HWND mainWindow;
    UINT_PTR socket;  // still open for the answer, 0 when relayed
    char* eventData;
};

#pragma pack(pop)

static_assert(sizeof(GOT_MSG_INFO_STRUCT) == 628, "GOT_MSG_INFO_STRUCT size");
static_assert(offsetof(GOT_MSG_INFO_STRUCT, userStatus) == 608, "userStatus offset");
static_assert(offsetof(GOT_MSG_INFO_STRUCT, ownNumber) == 612, "ownNumber offset");
static_assert(offsetof(GOT_MSG_INFO_STRUCT, mainWindow) == 616, "mainWindow offset");
static_assert(offsetof(GOT_MSG_INFO_STRUCT, eventData) == 624, "eventData offset");
static_assert(sizeof(GOT_CHAT_INFO_STRUCT) == 624, "GOT_CHAT_INFO_STRUCT size");
static_assert(offsetof(GOT_CHAT_INFO_STRUCT, ownNumber) == 608, "chat ownNumber offset");
static_assert(offsetof(GOT_CHAT_INFO_STRUCT, socket) == 616, "socket offset");
static_assert(offsetof(GOT_CHAT_INFO_STRUCT, eventData) == 620, "chat eventData offset");
