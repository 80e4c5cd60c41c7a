// What every parley window does with its peer connection: turning received
// messages into window messages, and the one routine that handles the
// socket layer's event message.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "records.h"

class SocketLink;

// Hands one received message to `window` by type; the window's answer for
// replies, else 0. Payload addresses are valid only during the call.
LRESULT PeerDispatch(HWND window, const PACKET_DATA& message);

// The event message (lParam as the socket layer posts it). With
// `reportClose` a closed connection is reported as WM_COMMAND 100 after what
// was received has been handed on. May destroy `window`, and with it `link`.
void HandleSocketEvent(HWND window, SocketLink* link, LPARAM lParam, bool reportClose);

// A connection that failed: the user is told, and the close message is
// posted to `window` (a window may not free its link while the event that
// told of the failure is being handled).
void ReportLostConnection(HWND window);

// The whole held message behind a notice's payload address (WM_COMMAND's
// lParam from PeerDispatch), so that its length bounds every read.
inline const PACKET_DATA& HeldMessageOf(LPARAM payload)
{
    return *reinterpret_cast<const PACKET_DATA*>(reinterpret_cast<const char*>(payload) - offsetof(PACKET_DATA, data));
}

// The held reply behind a reply's lParam, or null for an empty reply.
inline const PACKET_DATA* HeldReplyOf(HWND lParam)
{
    return lParam ? &HeldMessageOf(reinterpret_cast<LPARAM>(lParam)) : nullptr;
}

// For a connection whose few bytes the peer waits to see (a key, a block of
// the stop-and-wait exchange and its answer): each send goes out at once
// instead of waiting for the peer to acknowledge the one before, which a
// peer that delays its acknowledgements holds back for tens of milliseconds.
void SendWithoutDelay(SOCKET socket);

// Shows one of the library's notices with an icon from the icon library.
void ShowNotice(const char* title, const char* text, const char* iconName);
