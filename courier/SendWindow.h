// The compose window ("NUVSendMsg"): the user writes a message to a contact,
// or to a NUV# typed in when no contact is given, and courier delivers it by
// the first road that works, peer to peer or through the server.
#pragma once

#include <windows.h>

#include "records.h"

struct SendRequest {
    USER_INFO_STRUCT user;  // all zero: the user types the addressee's NUV#
    unsigned short status;  // the addressee's
    unsigned long ownNumber;
    HWND mainWindow;  // answers the server socket question (1037)
    int peerPort;
    unsigned peerTimeoutMs;    // after this the server road is taken instead
    unsigned serverTimeoutMs;  // waiting this long for the server's answer, it gives up
};

// The request for a compose window as the rest of the client opens it.
SendRequest MakeSendRequest(const USER_INFO_STRUCT& user, unsigned short status, unsigned long ownNumber,
                            HWND mainWindow);

// Opens a modeless compose window; null when it could not be created.
HWND OpenSendWindow(const SendRequest& request);

// The server's answer to a relay (1405), for the oldest window waiting for
// one to that addressee. False when no window waits: the caller tells the
// user itself.
bool AnswerRelay(uint32_t addressee, bool accepted, const char* reason);
