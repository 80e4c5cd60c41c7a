#include "ThreadJoin.h"

void JoinAnsweringSentMessages(OwnedThread& thread)
{
    HANDLE handle = thread.get();
    if (!handle)
        return;
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        // Peeking is what delivers the messages sent from other threads.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    thread.reset();
}
