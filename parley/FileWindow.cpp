/*
 * Holds the plumbing the file windows share. A one-shot timer defers onStart until the dialog is
 * running, and messages go to the session's handlers only while a session is held. Destruction
 * empties the queue and frees the session.
 */
#include "FileWindow.h"

#include "FileListView.h"
#include "FileQueueEdit.h"
#include "ParleyMessages.h"
#include "facade.h"

namespace {

const UINT_PTR START_TIMER = 10;

}  // namespace

void FileWindow::startSoon()
{
    // The timer fires only once the message loop runs, after the init message and the first
    // showing. onTimer kills it, so onStart runs a single time.
    SetTimer(window(), START_TIMER, 1, nullptr);
}

bool FileWindow::onTimer(UINT_PTR id)
{
    if (id != START_TIMER)
        return false;
    KillTimer(window(), START_TIMER);
    onStart();
    return true;
}

DialogBase::Reply FileWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!session_)
        return std::nullopt;  // handed over: the window is closing
    switch (message) {
    case WM_PARLEY_PEER:
        onPeerMessage(*reinterpret_cast<const PACKET_DATA*>(wParam));
        return 0;
    case WM_PARLEY_CLOSE:
        closeWhenFree();
        return 0;
    default:
        return onLinkMessage(message, lParam, link(), true);
    }
}

void FileWindow::closeWhenFree()
{
    if (session_->modalDepth > 0) {
        session_->closeWanted = true;
        return;
    }
    close();
}

void FileWindow::onDestroy()
{
    // The timer is killed here too, in case the window goes before it fires.
    KillTimer(window(), START_TIMER);
    if (session_) {
        RemoveAllFiles(*session_);
        session_.reset();  // closes its file and any connection it still holds
    }
    PeerDialog::onDestroy();
}
