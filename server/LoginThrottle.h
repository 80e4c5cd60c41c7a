// Slows down password guessing: an address that fails to log in too often
// within a window is refused for a while. Only failures count, so a busy
// address with good passwords (a benchmark, a shared gateway) is never held.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int maxFailures, Clock::duration window, Clock::duration penalty);

    bool Blocked(uint32_t address, Clock::time_point now) const;
    void RecordFailure(uint32_t address, Clock::time_point now);
    // Drops addresses with nothing left to remember.
    void Prune(Clock::time_point now);

private:
    struct Record {
        int failures = 0;
        Clock::time_point windowStart;
        Clock::time_point blockedUntil;
    };

    int maxFailures_;
    Clock::duration window_;
    Clock::duration penalty_;
    std::unordered_map<uint32_t, Record> records_;
};
