// Compose windows whose message went to the server and that wait for its
// answer (1405). The server answers relays in the order it got them, with
// the addressee's number but nothing else of the request, so the oldest
// window waiting for that addressee is the one answered. The main program
// receives the answer and hands it on through DM_RelayAnswer.
#pragma once

#include <windows.h>

#include <cstdint>

void AwaitRelayAnswer(HWND window, uint32_t addressee);
// The window no longer waits: answered elsewhere, given up, or closed.
void ForgetRelayWaiter(HWND window);
// The oldest window waiting for that addressee, no longer waiting; null
// when none waits.
HWND TakeRelayWaiter(uint32_t addressee);
