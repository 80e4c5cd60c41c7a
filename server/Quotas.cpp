/*
 * Two per-key counters: HeldCount counts things taken and given back, and WindowCount counts
 * starts within a window that the first start opens.
 */
#include "Quotas.h"

bool HeldCount::TryTake(uint32_t key)
{
    int& held = held_[key];
    if (held >= limit_) {
        // operator[] inserted the key, so a refused key still at 0 is removed to keep it from
        // taking room.
        if (held == 0)
            held_.erase(key);
        return false;
    }
    ++held;
    return true;
}

void HeldCount::Give(uint32_t key)
{
    auto found = held_.find(key);
    if (found == held_.end())
        return;
    if (--found->second <= 0)
        held_.erase(found);
}

int HeldCount::Held(uint32_t key) const
{
    auto found = held_.find(key);
    return found == held_.end() ? 0 : found->second;
}

bool WindowCount::TryTake(uint32_t key, Clock::time_point now)
{
    Window& window = windows_[key];
    // With limit 3 and a 60 s window, takes at 0, 10 and 20 s succeed, one at 30 s fails, and at
    // 61 s a new window opens.
    if (window.taken == 0 || now - window.start >= window_) {
        window.start = now;
        window.taken = 0;
    }
    if (window.taken >= limit_)
        return false;
    ++window.taken;
    return true;
}

void WindowCount::Prune(Clock::time_point now)
{
    for (auto it = windows_.begin(); it != windows_.end();)
        it = now - it->second.start >= window_ ? windows_.erase(it) : std::next(it);
}
