// GoogleTest's start signal for the threads it makes, on a manual-reset
// event: its own version is built on std::mutex and std::condition_variable,
// which the win32-thread compilers the client is built with do not have.
// Every GoogleTest translation unit includes this first (cmake/client.cmake).
#pragma once

#include <windows.h>

#include <cstdlib>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        if (!event_)
            std::abort();
    }
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing
