// A thread's handle, kept so that its end can be waited for; closed with
// its owner.
#pragma once

#include <windows.h>

class ThreadHandle {
public:
    ThreadHandle() = default;
    ~ThreadHandle() { reset(); }
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;

    void reset(HANDLE handle = nullptr) {
        if (handle_)
            CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};
