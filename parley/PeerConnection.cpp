#include "PeerConnection.h"

#include "ParleyMessages.h"
#include "PeerMessages.h"
#include "SocketLink.h"
#include "conduit.h"
#include "facade.h"
#include "iconpack.h"

namespace {

// Each returns true when the window closed itself on a reply, so the link
// it owned is gone and nothing more may be handed to it.

bool HandOutHeld(HWND window, SocketLink* link)
{
    PACKET_DATA message;
    while (link->next(&message)) {
        if (PeerDispatch(window, message) != 0)
            return true;
    }
    return false;
}

// One recv per read notification: the socket layer posts another while
// bytes are left, and a second recv would only find the socket empty.
bool ReceiveNotified(HWND window, SocketLink* link)
{
    link->readOnce();
    return HandOutHeld(window, link);
}

// After the close notice no other comes: everything is read now.
bool ReceiveAll(HWND window, SocketLink* link)
{
    do {
        if (HandOutHeld(window, link))
            return true;
    } while (link->readOnce());
    return false;
}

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
            ReceiveNotified(window, link);
        break;
    case FD_WRITE:
        if (link)
            link->flush();
        break;
    case DS_EVENT_CLOSE:
        if (link && ReceiveAll(window, link))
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

void ShowNotice(const char* title, const char* text, const char* iconName)
{
    DW_Info(title, text, DR_Icon(iconName));
}
