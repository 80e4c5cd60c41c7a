// The events this run has queued, to recognise a second copy of one. A
// copy comes when a sender's direct send timed out at a slow receiver that
// still took it, and the sender then sent it through the server; or when
// the server died between handing a message on and forgetting it, and
// sends it again after the next login. Every copy is the block as sent, the
// same to the byte: sender, type, time, text. The time is the sender's
// stamp of the message or the server's, so it tells two messages with the
// same text apart. Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

class SeenEvents {
public:
    explicit SeenEvents(size_t capacity = 4096) : capacity_(capacity) {}

    // Whether the block (header and payload, its time as it arrived) is a
    // copy of one remembered. A block with no time (as older clients send
    // directly) is never one: nothing tells two of them apart.
    bool isCopy(const char* block, size_t length) const;
    // Remembers a block that was queued, forgetting the oldest beyond the
    // capacity. Blocks with no time are not kept.
    void remember(const char* block, size_t length);

private:
    size_t capacity_;
    std::deque<std::string> order_;  // oldest first, for forgetting
    std::unordered_set<std::string> seen_;
};
