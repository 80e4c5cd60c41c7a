/*
 * Keeps a process-wide queue of compose windows waiting on the server's relay answer, in the order
 * their relays were sent. Each window holds at most one place, and an answer is matched to the
 * oldest entry for its addressee.
 */
#include "RelayWaiters.h"

#include <algorithm>
#include <deque>

namespace {

struct Waiter {
    HWND window;
    uint32_t addressee;
};

// Touched only on the thread of the windows, the main program's.
std::deque<Waiter>& Waiters()
{
    static std::deque<Waiter> waiters;
    return waiters;
}

}  // namespace

void AwaitRelayAnswer(HWND window, uint32_t addressee)
{
    // Queuing a window again drops its earlier place, so a resent message waits at the back.
    ForgetRelayWaiter(window);
    Waiters().push_back(Waiter{window, addressee});
}

void ForgetRelayWaiter(HWND window)
{
    auto& waiters = Waiters();
    waiters.erase(
        std::remove_if(waiters.begin(), waiters.end(), [window](const Waiter& w) { return w.window == window; }),
        waiters.end());
}

HWND TakeRelayWaiter(uint32_t addressee)
{
    auto& waiters = Waiters();
    const auto found =
        std::find_if(waiters.begin(), waiters.end(), [addressee](const Waiter& w) { return w.addressee == addressee; });
    if (found == waiters.end())
        return nullptr;
    const HWND window = found->window;
    waiters.erase(found);
    return window;
}
