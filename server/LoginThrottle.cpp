/*
 * Keeps one record per address: guesses in the current window, guesses still being checked, and a
 * block deadline. TryGuess counts each guess up front. Resolve later releases it from checking and
 * refunds it when it was right. Prune drops records that are not checking, not blocked and not
 * inside a live window.
 */
#include "LoginThrottle.h"

LoginThrottle::LoginThrottle(int maxGuesses, Clock::duration window, Clock::duration penalty)
    : maxGuesses_(maxGuesses), window_(window), penalty_(penalty)
{
}

LoginThrottle::Guess LoginThrottle::TryGuess(uint32_t address, Clock::time_point now)
{
    Record& record = records_[address];
    if (now < record.blockedUntil)
        return Guess::Refused;
    // A fresh record (guesses 0) or an expired window restarts the window at now.
    if (record.guesses == 0 || now - record.windowStart >= window_) {
        record.guesses = 0;
        record.windowStart = now;
    }
    // Example: with maxGuesses 3 and three guesses still checking, the answer is Wait. Once all
    // three resolve wrong, the next try blocks the address for penalty_ and resets its count.
    if (record.guesses >= maxGuesses_) {
        if (record.checking > 0)
            return Guess::Wait;
        record.blockedUntil = now + penalty_;
        record.guesses = 0;
        return Guess::Refused;
    }
    ++record.guesses;
    ++record.checking;
    return Guess::Counted;
}

void LoginThrottle::Resolve(uint32_t address, bool right)
{
    auto found = records_.find(address);
    if (found == records_.end())
        return;
    Record& record = found->second;
    if (record.checking > 0)
        --record.checking;
    if (right && record.guesses > 0)
        --record.guesses;
}

void LoginThrottle::Prune(Clock::time_point now)
{
    for (auto it = records_.begin(); it != records_.end();) {
        const Record& record = it->second;
        bool idle = record.checking == 0 && now >= record.blockedUntil &&
                    (record.guesses == 0 || now - record.windowStart >= window_);
        it = idle ? records_.erase(it) : std::next(it);
    }
}
