/*
 * Add stores a message and its sender session in two parallel vectors, index for index. It also
 * bumps per-addressee and per-(addressee, sender) tallies, which HeldFor and HeldFrom read back as
 * 0 when absent. Clear empties all four containers together.
 */
#include "MessageBatch.h"

#include <utility>

namespace {
uint64_t Pair(uint32_t addressee, uint32_t sender)
{
    return uint64_t(addressee) << 32 | sender;
}

template <typename Counts, typename Key>
size_t CountOf(const Counts& counts, Key key)
{
    auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}
}  // namespace

void MessageBatch::Add(uint64_t senderSession, StoredMessage message)
{
    ++heldFor_[message.addressee];
    ++heldFrom_[Pair(message.addressee, message.sender)];
    messages_.push_back(std::move(message));
    senders_.push_back(senderSession);
}

size_t MessageBatch::HeldFor(uint32_t addressee) const
{
    return CountOf(heldFor_, addressee);
}

size_t MessageBatch::HeldFrom(uint32_t addressee, uint32_t sender) const
{
    return CountOf(heldFrom_, Pair(addressee, sender));
}

void MessageBatch::Clear()
{
    messages_.clear();
    senders_.clear();
    heldFor_.clear();
    heldFrom_.clear();
}
