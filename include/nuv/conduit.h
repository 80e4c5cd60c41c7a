// conduit: the socket layer. Asynchronous connects, message framing, the
// peer event listener on TCP 2655 and the ping datagrams.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "records.h"

extern "C" {
bool DS_Init(unsigned short major, unsigned short minor);
// Posts the result message when done: DS_CONNECTED with the socket, which is
// then selected for the event message (FD_READ, FD_WRITE, FD_CLOSE), or a
// failure code with the Winsock error.
void DS_Connect(HWND window, unsigned resultMessage, unsigned eventMessage, const char* host, int port);
// The receive rule over the caller's area, which holds sizeof(PACKET_DATA)
// bytes so that the largest message fits whole. A header announcing more
// than 2048 payload bytes means a corrupt stream: everything held is dropped
// (*held = 0) and false returned.
bool DS_Parse(char* area, int* held, unsigned long got, PACKET_DATA* out);
// Sends header and payload completely; false for a length outside 0..2048.
bool DS_WPacket(unsigned socket, int type, const char* data, int length);
// The first message of a peer connection. On the wire it is the event block
// itself: the 16-byte EventHeader {type, length, sender = extra1,
// time = {extra2, 0}} and the payload (0..2000 bytes), no framing header.
bool DS_WPacketE(unsigned socket, int type, const char* data, int length, unsigned long extra1, unsigned long extra2);
// Raw bytes; returns the count sent or SOCKET_ERROR. `mode` is how many
// seconds (1..10) to wait each time a non-blocking socket's buffer is full.
int DS_Write(unsigned socket, const char* data, int length, int mode);
bool DS_Ping(in_addr address, unsigned long ownNumber, unsigned short code, unsigned short status,
             unsigned long targetNumber);
bool DS_Resolve(const char* host, int port, sockaddr_in* out);
// Constant text; code null or 0 means WSAGetLastError().
char* DS_Error(int* code);
int DS_StartPingServer(HWND window);
int DS_StartEventServer(HWND window);
void DS_StopPingServer(void);
void DS_StopEventServer(void);

// The calls the listeners make upwards, into the contact list library
// (roster's DU_NewEvent and DU_Info), which hands its table down when it is
// loaded and takes it back when it is unloaded.
struct DS_HOOKS {
    // A peer's first message, with its open socket, which the callee then owns.
    void (*newEvent)(char* block, int length, unsigned socket, in_addr sender, bool relayed);
    // A contact's state, announced by ping or answering one.
    void (*info)(unsigned long number, in_addr address, unsigned short status, bool answered);
};
// Copies the table; null takes it back. A call without a function is not
// made: the event listener then closes the connection unanswered and the
// ping server reports nothing (it still answers requests).
void DS_SetHooks(const DS_HOOKS* hooks);
}

// Window messages the layer sends for a connection.
enum : unsigned {
    DS_MSG_RESULT = 1032,
    DS_MSG_EVENT = 1074,
};

// wParam of the result message.
enum : unsigned {
    DS_CONNECT_FAILED = 100,
    DS_RESOLVE_FAILED = 110,
    DS_NO_SOCKET = 115,
    DS_NO_ASYNC = 120,
    DS_CONNECTED = 1010,
};

// Low word of the event message's lParam.
enum : unsigned {
    DS_EVENT_READ = 1,
    DS_EVENT_CLOSE = 32,
};
