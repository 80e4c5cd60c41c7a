// What the parley windows that talk to a peer share: the library's
// registration that ends with the window, the socket layer's messages for
// the window's connection, and an offer the window makes (a chat
// invitation, files), from its send button to the peer's answer.
#pragma once

#include <windows.h>

#include <memory>

#include "DialogBase.h"
#include "records.h"

class SocketLink;

class PeerDialog : public DialogBase {
public:
    // How one kind of offer is told to the user and answered by the peer.
    struct Offer {
        const char* title;     // of its notices
        const char* icon;      // of its notices
        const char* declined;  // the notice when the peer says no
        WORD declineCommand;
        WORD acceptCommand;
    };

protected:
    // Ends the library's registration made in onInit.
    void onDestroy() override;

    // WM_PARLEY_EVENT for `link` (may be null) and the WM_PARLEY_CLOSE that
    // a lost connection posts; nothing for any other message.
    Reply onLinkMessage(UINT message, LPARAM lParam, SocketLink* link, bool reportClose);

    // A connection to `peer` on the peer port, reporting to this window.
    std::unique_ptr<SocketLink> connectToPeer(const USER_INFO_STRUCT& peer);

    // The peer's answer to `offer` as command `id`, or the user's Cancel: a
    // decline or a cancel closes the window, an acceptance goes to
    // onOfferAccepted; the receive loop gets 1 then (the window is gone).
    // Nothing for any other command.
    Reply onOfferAnswer(WORD id, HWND control, const Offer& offer);

    // Ctrl+Enter in the offer's text box (onSendOffer) and the result of the
    // connection made for the offer: it goes to `link`, then to onConnected;
    // when it could not be made the user is told and the window closes.
    // Nothing for any other message.
    Reply onOfferMessage(UINT message, WPARAM wParam, LPARAM lParam, SocketLink* link, const Offer& offer);

    // The user sends the offer (button or Ctrl+Enter).
    virtual void onSendOffer() {}
    // The offer's connection is made and in the link.
    virtual void onConnected() {}

    // The peer took the offer; `accept` is its reply, null when empty. Closes
    // the window.
    virtual void onOfferAccepted(const PACKET_DATA* accept) { close(); }
};
