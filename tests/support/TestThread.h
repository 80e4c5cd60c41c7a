// A thread for tests, on the system's own CreateThread: the client is built
// without a threads runtime, so std::thread is not there. Like std::thread
// it runs its body from construction; unlike it, dropping one waits for the
// body to end.
#pragma once

#include <windows.h>

#include <process.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "Owned.h"

class TestThread {
public:
    TestThread() = default;
    explicit TestThread(std::function<void()> body) : body_(std::make_unique<std::function<void()>>(std::move(body)))
    {
        thread_.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &TestThread::Run, body_.get(), 0, nullptr)));
        if (!thread_)
            std::abort();
    }
    ~TestThread() { join(); }
    TestThread(TestThread&& other) noexcept = default;
    // Waits for the body this one runs before it takes the other's.
    TestThread& operator=(TestThread&& other) noexcept
    {
        if (this != &other) {
            join();
            thread_ = std::move(other.thread_);
            body_ = std::move(other.body_);
        }
        return *this;
    }

    bool joinable() const { return thread_.valid(); }
    // Waits until the body has returned.
    void join()
    {
        thread_.reset();
        body_.reset();
    }

private:
    static unsigned __stdcall Run(void* body)
    {
        (*static_cast<std::function<void()>*>(body))();
        return 0;
    }

    std::unique_ptr<std::function<void()>> body_;
    OwnedThread thread_;  // last: waited for before its body goes
};
