// Bytes waiting to go out on one connection, and which stored messages they
// carry: a stored message may be deleted only once the socket took all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class OutputQueue {
public:
    void AppendFrame(uint16_t type, const void* payload, size_t length);
    // The frame just appended carries the stored message `id`.
    void MarkStoredMessage(int64_t id);
    size_t Pending() const { return buffer_.size() - sent_; }

    enum class FlushResult { Done, WouldBlock, Failed };
    // Sends what the socket accepts; ids of stored messages that went out
    // completely are added to `delivered`.
    FlushResult Flush(int fd, std::vector<int64_t>& delivered);

private:
    struct Marker {
        uint64_t end; // total bytes queued when the message's frame ended
        int64_t id;
    };

    std::string buffer_;
    size_t sent_ = 0;
    uint64_t totalSent_ = 0;
    uint64_t totalQueued_ = 0;
    std::deque<Marker> markers_;
};
