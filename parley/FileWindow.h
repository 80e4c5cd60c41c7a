// What the three file windows (send files, files offered, transfer) share:
// the transfer session they hold, a start that waits until the window is up,
// the messages of the session's connection, and a close that waits for a
// box of the window still open.
#pragma once

#include <windows.h>

#include <memory>

#include "PeerDialog.h"
#include "TransferSession.h"

class FileWindow : public PeerDialog {
protected:
    explicit FileWindow(std::unique_ptr<TransferSession> session) : session_(std::move(session)) {}

    // onStart runs once, after the init message and the first showing.
    void startSoon();
    virtual void onStart() {}

    // Frees a session still held; derived windows call it last.
    void onDestroy() override;

    bool onTimer(UINT_PTR id) override;

    // A transfer-phase message of the peer goes to onPeerMessage, the socket
    // layer's messages for the session's link are handled (a closed
    // connection reported as CMD_PEER_CLOSED), and the close a lost
    // connection posts waits as closeWhenFree does.
    Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void onPeerMessage(const PACKET_DATA& message) {}

    // The session's connection; null without one, and once handed over.
    SocketLink* link() const { return session_ ? session_->link.get() : nullptr; }

    // Closes the window, or, while a modal box of the window is on the stack
    // and still uses the session, marks the close as wanted for when it ends.
    void closeWhenFree();

    std::unique_ptr<TransferSession> session_;  // null once handed over
};
