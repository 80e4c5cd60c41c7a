// The registration wizard: creates an account on the server or takes the
// number and password of an existing one.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "records.h"

// Runs the wizard modally; true with the filled record when the user
// finished it, false when cancelled or when one is open already.
bool RunSignupWizard(HWND parent, USER_INFO_STRUCT* account, SOCKET serverSocket);

// Hands a registration reply to the sending page, if it is open.
void DeliverSignupReply(const PACKET_DATA& packet, SOCKET serverSocket);
