// The search wizard: finds users on the server and adds the chosen ones to
// the contact list.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "records.h"

// Runs the wizard modally; true when the user left it with Finish, false
// when cancelled or when one is open already.
bool RunSearchWizard(HWND parent, SOCKET serverSocket);

// Hands a search hit or the end of the results to the results page while
// it is on show; otherwise the message is dropped.
void DeliverSearchReply(const PACKET_DATA& packet);
