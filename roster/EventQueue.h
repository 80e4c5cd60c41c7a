// The queue of received events on each contact.
#pragma once

#include <cstdint>
#include <memory>

#include "Contact.h"

enum : size_t {
    // Bounds against a flood of events: a contact keeps at most this many
    // unshown events, and at most this many unknown senders get a temporary
    // contact. Events beyond either bound are dropped.
    MAX_QUEUED_EVENTS = 100,
    MAX_TEMPORARY_CONTACTS = 50,
};

// How an event reached the queue.
enum class Arrival {
    LIVE,     // from a peer, or relayed from a stranger: stamped, answered
    RELAYED,  // relayed by the server from a contact: keeps its time, no answer
    RESTORED, // read back from the message file at start: quiet
};

// Queues a copy of the block. A live event is stamped with the time of
// receipt and a message is answered on its socket. Live and relayed events
// play their sound and rewrite the message file, so that an unread message
// survives a restart whichever road it came by.
void QueueEvent(Contact& contact, const char* block, uint32_t length, uint32_t socket,
                Arrival arrival);

// Hands a message or system message to the message dialog, which releases
// it with DU_KillEvent.
void ShowMessageEvent(const USER_INFO_STRUCT& user, uint16_t status,
                      std::unique_ptr<PendingEvent> event);
