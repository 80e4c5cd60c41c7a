#include "OutputQueue.h"

#include <sys/socket.h>

#include <cerrno>

#include "Wire.h"

void OutputQueue::AppendFrame(uint16_t type, const void* payload, size_t length)
{
    size_t before = buffer_.size();
    ::AppendFrame(buffer_, type, payload, length);
    totalQueued_ += buffer_.size() - before;
}

void OutputQueue::MarkStoredMessage(int64_t id)
{
    markers_.push_back(Marker{totalQueued_, id});
}

OutputQueue::FlushResult OutputQueue::Flush(int fd, std::vector<int64_t>& delivered)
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
        totalSent_ += static_cast<uint64_t>(n);
    }
    while (!markers_.empty() && markers_.front().end <= totalSent_) {
        delivered.push_back(markers_.front().id);
        markers_.pop_front();
    }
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
