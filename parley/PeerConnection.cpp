#include "PeerConnection.h"

#include "ParleyMessages.h"
#include "PeerMessages.h"
#include "SocketLink.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

// Hands each message to the window; false once the window has closed
// itself on a reply, so the link it owned is gone and nothing more may be
// handed to it.
struct Dispatch {
    HWND window;
    bool operator()(const PACKET_DATA& message) const { return PeerDispatch(window, message) == 0; }
};

}  // namespace

LRESULT PeerDispatch(HWND window, const PACKET_DATA& message)
{
    // The window may receive more messages while handling this one (it
    // shows notices, sends replies); it gets its own copy to point into.
    PACKET_DATA copy = message;
    switch (RouteOf(copy.type)) {
    case PeerRoute::Reply:
        // Replies are empty but for a windowed file accept; an empty one
        // keeps lParam 0.
        return SendMessageA(window, WM_COMMAND, copy.type, copy.length > 0 ? reinterpret_cast<LPARAM>(copy.data) : 0);
    case PeerRoute::Notice:
        SendMessageA(window, WM_COMMAND, copy.type, reinterpret_cast<LPARAM>(copy.data));
        return 0;
    case PeerRoute::Transfer:
        SendMessageA(window, WM_PARLEY_PEER, reinterpret_cast<WPARAM>(&copy), 0);
        return 0;
    case PeerRoute::Drop:
        return 0;
    }
    return 0;
}

void HandleSocketEvent(HWND window, SocketLink* link, LPARAM lParam, bool reportClose)
{
    if (HIWORD(lParam) != 0) {
        ReportLostConnection(window);
        return;
    }
    switch (LOWORD(lParam)) {
    case DS_EVENT_READ:
        if (link)
            link->takeNotice(Dispatch{window});
        break;
    case FD_WRITE:
        if (link)
            link->flush();
        break;
    case DS_EVENT_CLOSE:
        if (link && !link->takeAll(Dispatch{window}))
            return;
        if (reportClose)
            SendMessageA(window, WM_COMMAND, CMD_PEER_CLOSED, 0);
        break;
    default:
        break;
    }
}

void ReportLostConnection(HWND window)
{
    ShowNotice("(NUV)", "The user has cancelled thier request or you were disconnected.", "Del");
    PostMessageA(window, WM_PARLEY_CLOSE, 0, 0);
}

void SendWithoutDelay(SOCKET socket)
{
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

void ShowNotice(const char* title, const char* text, const char* iconName)
{
    DW_Info(title, text, DR_Icon(iconName));
}
