/*
 * Keys each block by all its bytes and drops the oldest one once capacity is reached, so memory
 * stays bounded.
 */
#include "RelayedEventMemory.h"

bool RelayedEventMemory::firstSight(const char* block, size_t length)
{
    std::string key(block, length);
    if (seen_.count(key))
        return false;
    if (order_.size() >= capacity_) {
        seen_.erase(order_.front());
        order_.pop_front();
    }
    seen_.insert(key);
    order_.push_back(std::move(key));
    return true;
}
