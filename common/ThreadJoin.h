// Waiting on a window thread for a worker that may SendMessage to that
// thread's windows: a plain wait would deadlock, so messages sent to this
// thread are handled while waiting (posted ones stay queued).
#pragma once

#include "Owned.h"

// Waits until the thread has ended, then closes its handle.
void JoinAnsweringSentMessages(OwnedThread& thread);
