// What the three file windows (send files, files offered, transfer) share:
// the transfer session they hold, a start that waits until the window is up,
// and handing the session on to a transfer window.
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

    // Gives the session to a new transfer window, without this window's list
    // view. False when that window could not be made: the session stays.
    bool handOverToTransfer();

    // Frees a session still held; derived windows call it last.
    void onDestroy() override;

    bool onTimer(UINT_PTR id) override;

    std::unique_ptr<TransferSession> session_;  // null once handed over
};
