// The queue of received events on each contact.
#pragma once

#include <cstdint>

#include "Contact.h"

enum : size_t {
    // Bounds against a flood of events: a contact keeps at most this many
    // unshown events, and at most this many unknown senders get a temporary
    // contact. Events beyond either bound are dropped.
    MAX_QUEUED_EVENTS = 100,
    MAX_TEMPORARY_CONTACTS = 50,
};

// Queues a copy of the block. A live (not restored) event is stamped with
// the time of receipt, a message is answered on its socket, and the
// message file is rewritten; a quiet one plays no sound.
void QueueEvent(Contact& contact, const char* block, uint32_t length, uint32_t socket,
                bool restored, bool quiet);
