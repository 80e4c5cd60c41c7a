// Counters that keep one client address or one account within its share:
// how many of something it holds at once, and how many it may start in a
// window of time. Used from the event loop's thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

// Things held at once per key (connections, password jobs); a limit of 0
// means none may be held.
class HeldCount {
public:
    explicit HeldCount(int limit) : limit_(limit) {}

    // Takes one unless the key already holds the limit.
    bool TryTake(uint32_t key);
    void Give(uint32_t key);
    int Held(uint32_t key) const;

private:
    int limit_;
    std::unordered_map<uint32_t, int> held_;
};

// Things started per key within a fixed window that opens with the first.
class WindowCount {
public:
    using Clock = std::chrono::steady_clock;

    WindowCount(int limit, Clock::duration window) : limit_(limit), window_(window) {}

    // Counts one unless the key reached the limit in its current window.
    bool TryTake(uint32_t key, Clock::time_point now);
    // Drops keys whose window is over.
    void Prune(Clock::time_point now);

private:
    struct Window {
        Clock::time_point start;
        int taken = 0;
    };

    int limit_;
    Clock::duration window_;
    std::unordered_map<uint32_t, Window> windows_;
};
