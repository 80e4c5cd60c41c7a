// Bytes waiting to go out on one connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class OutputQueue {
public:
    void AppendFrame(uint16_t type, const void* payload, size_t length);
    size_t Pending() const { return buffer_.size() - sent_; }

    enum class FlushResult { Done, WouldBlock, Failed };
    // Sends what the socket accepts.
    FlushResult Flush(int fd);

private:
    std::string buffer_;
    size_t sent_ = 0;
};
