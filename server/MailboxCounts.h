// How many undelivered messages wait for each addressee, and of those how
// many from each sender, kept once read from the store: the mailbox caps are
// checked on every relay request. Right only while this process alone
// stores and deletes messages (one node on its SQLite file); the store
// counts a mailbox once, then tells this of every committed change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class MailboxCounts {
public:
    // Whether `addressee`'s mailbox was counted since the last Forget.
    bool Known(uint32_t addressee) const { return totals_.count(addressee) != 0; }
    // A mailbox as the store counted it: (sender, messages) pairs.
    void Learn(uint32_t addressee, const std::vector<std::pair<uint32_t, size_t>>& bySender);

    // Of a known mailbox only.
    size_t Total(uint32_t addressee) const;
    size_t From(uint32_t addressee, uint32_t sender) const;

    // Committed changes; a mailbox not known is read whole when needed.
    void Stored(uint32_t addressee, uint32_t sender);
    void Deleted(uint32_t addressee, uint32_t sender);

    // Everything is read again when needed (it grew too large).
    void Forget();
    size_t KnownMailboxes() const { return totals_.size(); }

private:
    static uint64_t Pair(uint32_t addressee, uint32_t sender) { return uint64_t(addressee) << 32 | sender; }

    // An empty mailbox keeps its entry: known to be empty.
    std::unordered_map<uint32_t, size_t> totals_;
    // Only pairs with messages waiting.
    std::unordered_map<uint64_t, size_t> fromSender_;
};
