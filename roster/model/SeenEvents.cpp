/*
 * Remembers blocks by their whole bytes in a hash set, with a deque of the same keys in FIFO
 * order, so the oldest can be erased at capacity; blocks whose time words are both zero are never
 * matched or stored.
 */
#include "SeenEvents.h"

#include <cstring>

#include "records.h"

namespace {

bool HasTime(const char* block, size_t length)
{
    if (!block || length < sizeof(EventHeader))
        return false;
    FILETIME_RAW time;
    std::memcpy(&time, block + offsetof(EventHeader, time), sizeof time);
    return time.low != 0 || time.high != 0;
}

}  // namespace

bool SeenEvents::isCopy(const char* block, size_t length) const
{
    return HasTime(block, length) && seen_.count(std::string(block, length)) != 0;
}

void SeenEvents::remember(const char* block, size_t length)
{
    if (!HasTime(block, length) || isCopy(block, length))
        return;
    if (order_.size() >= capacity_) {
        seen_.erase(order_.front());
        order_.pop_front();
    }
    std::string key(block, length);
    seen_.insert(key);
    order_.push_back(std::move(key));
}
