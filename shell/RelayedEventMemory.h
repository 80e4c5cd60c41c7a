// The relayed events (server message 1330) this run has handed on. The
// server keeps a message until the addressee's socket has taken it; when the
// server dies between that write and forgetting the message, it sends the
// message again after the next login, identical to the byte: same sender,
// same type, same server time, same text. That copy is recognised here.
// Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

class RelayedEventMemory {
public:
    explicit RelayedEventMemory(size_t capacity = 4096) : capacity_(capacity) {}

    // True for the first sight of an event block (header and payload),
    // false for a copy of one seen among the last `capacity` events.
    bool firstSight(const char* block, size_t length);

private:
    size_t capacity_;
    std::deque<std::string> order_;          // oldest first, for forgetting
    std::unordered_set<std::string> seen_;
};
