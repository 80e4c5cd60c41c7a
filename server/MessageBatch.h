// Messages accepted during one round of the event loop. They are stored
// together in one transaction at the end of the round (a group commit), and
// only then acknowledged to their senders and handed to their addressees:
// no client hears of a message the store could still lose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Storage.h"

class MessageBatch {
public:
    void Add(uint64_t senderSession, StoredMessage message);
    bool Empty() const { return messages_.empty(); }

    // Held here for `addressee`, in all and from `sender`: the mailbox caps
    // count them beside what the store already holds.
    size_t HeldFor(uint32_t addressee) const;
    size_t HeldFrom(uint32_t addressee, uint32_t sender) const;

    // What the store is to keep; it sets their ids.
    std::vector<StoredMessage>& Messages() { return messages_; }
    // The sessions that sent them, whose acknowledgements wait for the store.
    const std::vector<uint64_t>& Senders() const { return senders_; }

    void Clear();

private:
    std::vector<StoredMessage> messages_;
    std::vector<uint64_t> senders_;
    std::unordered_map<uint32_t, size_t> heldFor_;
    std::unordered_map<uint64_t, size_t> heldFrom_;
};
