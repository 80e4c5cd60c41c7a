// The queue of received events on each contact.
#pragma once

#include <cstdint>
#include <memory>

#include "Contact.h"
#include "OwnedSocket.h"

enum : size_t {
    // Bounds against a flood of peer events: a contact keeps at most this
    // many unshown events, and at most this many unknown peers get a
    // temporary contact. Peer events beyond either bound are refused without
    // an answer, so that their senders go through the server; events the
    // server relays are never dropped (it limits its senders itself).
    MAX_QUEUED_EVENTS = 100,
    MAX_TEMPORARY_CONTACTS = 50,
};

// How an event reached the queue.
enum class Arrival {
    LIVE,      // from a peer, or relayed from a stranger: stamped, answered
    RELAYED,   // relayed by the server from a contact: keeps its time, no answer
    RESTORED,  // read back from the message file at start: quiet
};

// Queues a copy of the block. A live event is stamped with the time of
// receipt and a message is answered on its socket once it is on disk. Live
// and relayed events play their sound and rewrite the message file, so that
// an unread message survives a restart whichever road it came by. Only
// chat invitations and file offers keep their connection open. The block as
// given is remembered, so that a second copy of it is known. False when
// a peer's message could not be stored: it is not queued and its connection
// is closed without an answer. A connection not kept is closed on return.
bool QueueEvent(Contact& contact, const char* block, uint32_t length, OwnedSocket socket, Arrival arrival);

// Closes the connections still held by the contact's queued events (chat
// invitations and file offers), before the contact is deleted.
void CloseQueuedSockets(Contact& contact);

// Hands a message or system message to the message dialog, which releases
// it with DU_KillEvent.
void ShowMessageEvent(const USER_INFO_STRUCT& user, uint16_t status, std::unique_ptr<PendingEvent> event);
