/*
 * Caches message totals per addressee and counts per (addressee, sender), keyed by Pair, which
 * puts the addressee in the high 32 bits. Learn loads a mailbox whole. Stored and Deleted adjust
 * only mailboxes already learned, and Forget frees both maps.
 */
#include "MailboxCounts.h"

void MailboxCounts::Learn(uint32_t addressee, const std::vector<std::pair<uint32_t, size_t>>& bySender)
{
    size_t total = 0;
    for (const auto& [sender, count] : bySender) {
        // Zero counts are skipped so that fromSender_ holds only pairs with messages. The total is
        // still recorded, even when it is 0.
        if (count == 0)
            continue;
        fromSender_[Pair(addressee, sender)] = count;
        total += count;
    }
    totals_[addressee] = total;
}

size_t MailboxCounts::Total(uint32_t addressee) const
{
    auto found = totals_.find(addressee);
    return found == totals_.end() ? 0 : found->second;
}

size_t MailboxCounts::From(uint32_t addressee, uint32_t sender) const
{
    auto found = fromSender_.find(Pair(addressee, sender));
    return found == fromSender_.end() ? 0 : found->second;
}

void MailboxCounts::Stored(uint32_t addressee, uint32_t sender)
{
    auto total = totals_.find(addressee);
    if (total == totals_.end())
        return;
    ++total->second;
    ++fromSender_[Pair(addressee, sender)];
}

void MailboxCounts::Deleted(uint32_t addressee, uint32_t sender)
{
    auto total = totals_.find(addressee);
    if (total == totals_.end())
        return;
    if (total->second > 0)
        --total->second;
    auto pair = fromSender_.find(Pair(addressee, sender));
    if (pair != fromSender_.end() && --pair->second == 0)
        fromSender_.erase(pair);
}

void MailboxCounts::Forget()
{
    // Swapping with empty maps releases their buckets, which clear() would keep.
    decltype(totals_)().swap(totals_);
    decltype(fromSender_)().swap(fromSender_);
}
