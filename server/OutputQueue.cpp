/*
 * Holds framed bytes in buffer_, with sent_ marking how many have gone. Flush sends until
 * everything is out, the socket would block, or the send fails.
 */
#include "OutputQueue.h"

#include <sys/socket.h>

#include <cerrno>

#include "Wire.h"

void OutputQueue::AppendFrame(uint16_t type, const void* payload, size_t length)
{
    ::AppendFrame(buffer_, type, payload, length);
}

OutputQueue::FlushResult OutputQueue::Flush(int fd)
{
    FlushResult result = FlushResult::Done;
    while (sent_ < buffer_.size()) {
        ssize_t n = ::send(fd, buffer_.data() + sent_, buffer_.size() - sent_, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = (errno == EAGAIN || errno == EWOULDBLOCK) ? FlushResult::WouldBlock : FlushResult::Failed;
            break;
        }
        sent_ += static_cast<size_t>(n);
    }
    // When all bytes are sent, the memory is released. When more than half is sent, the sent
    // prefix is cut so the buffer cannot grow without bound; for example, 600 of 1000 sent leaves
    // 400 bytes and sent_ at 0.
    if (sent_ == buffer_.size()) {
        buffer_.clear();
        buffer_.shrink_to_fit();
        sent_ = 0;
    } else if (sent_ > buffer_.size() / 2) {
        buffer_.erase(0, sent_);
        sent_ = 0;
    }
    return result;
}
