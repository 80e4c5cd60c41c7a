#include "LoginThrottle.h"

LoginThrottle::LoginThrottle(int maxFailures, Clock::duration window, Clock::duration penalty)
    : maxFailures_(maxFailures), window_(window), penalty_(penalty)
{
}

bool LoginThrottle::Blocked(uint32_t address, Clock::time_point now) const
{
    auto found = records_.find(address);
    return found != records_.end() && now < found->second.blockedUntil;
}

void LoginThrottle::RecordFailure(uint32_t address, Clock::time_point now)
{
    Record& record = records_[address];
    if (record.failures == 0 || now - record.windowStart >= window_) {
        record.failures = 0;
        record.windowStart = now;
    }
    if (++record.failures >= maxFailures_) {
        record.blockedUntil = now + penalty_;
        record.failures = 0;
    }
}

void LoginThrottle::Prune(Clock::time_point now)
{
    for (auto it = records_.begin(); it != records_.end();) {
        const Record& record = it->second;
        bool idle = now >= record.blockedUntil && (record.failures == 0 || now - record.windowStart >= window_);
        it = idle ? records_.erase(it) : std::next(it);
    }
}
