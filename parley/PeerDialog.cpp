/*
 * Gives the peer windows their shared handling: the socket layer's event and close messages, a
 * connection to the peer that reports back to this window, and the answer to an offer or a failed
 * connect, each ending in close() where the window is done. Every handler returns an empty Reply
 * for messages it does not take, so a caller can try it first and fall through to its own
 * handling.
 */
#include "PeerDialog.h"

#include "ParleyMessages.h"
#include "PeerConnection.h"
#include "SocketLink.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"

void PeerDialog::onDestroy()
{
    DW_CloseDlg(window());
}

DialogBase::Reply PeerDialog::onLinkMessage(UINT message, LPARAM lParam, SocketLink* link, bool reportClose)
{
    switch (message) {
    case WM_PARLEY_EVENT:
        // Returns 0 at once after this, because HandleSocketEvent may have destroyed the window
        // and the link with it.
        HandleSocketEvent(window(), link, lParam, reportClose);
        return 0;
    case WM_PARLEY_CLOSE:
        close();
        return 0;
    default:
        return std::nullopt;
    }
}

std::unique_ptr<SocketLink> PeerDialog::connectToPeer(const USER_INFO_STRUCT& peer)
{
    in_addr address;
    address.s_addr = peer.address;
    auto link = std::make_unique<SocketLink>(window(), WM_PARLEY_RESULT, WM_PARLEY_EVENT);
    // The stored address is turned into dotted text for connect, and the outcome arrives later as
    // WM_PARLEY_RESULT, which onOfferMessage handles.
    link->connect(inet_ntoa(address), PORT_PEER);
    return link;
}

DialogBase::Reply PeerDialog::onOfferAnswer(WORD id, HWND control, const Offer& offer)
{
    if (id == offer.declineCommand) {
        ShowNotice(offer.title, offer.declined, offer.icon);
        close();
    } else if (id == offer.acceptCommand) {
        onOfferAccepted(HeldReplyOf(control));
    } else if (id == IDCANCEL) {
        close();
    } else {
        return std::nullopt;
    }
    return 1;
}

DialogBase::Reply PeerDialog::onOfferMessage(UINT message, WPARAM wParam, LPARAM lParam, SocketLink* link,
                                             const Offer& offer)
{
    switch (message) {
    case WM_PARLEY_ENTER:
        if (wParam == ENTER_CTRL)
            onSendOffer();
        return 0;
    case WM_PARLEY_RESULT:
        // A failed connect carries the error code, not a socket: never close it.
        if (wParam < DS_CONNECTED) {
            ShowNotice(offer.title, "Could not connect. User has gone offline.", offer.icon);
            close();
        } else {
            link->setSocket(static_cast<SOCKET>(lParam));
            onConnected();
        }
        return 0;
    default:
        return std::nullopt;
    }
}
