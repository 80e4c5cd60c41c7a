// A message-only window of conduit's own on the calling thread. Winsock's
// asynchronous notices and timers need a window, and the caller's windows
// belong to the caller, so every connect attempt and listener gets one.
#pragma once

#include <windows.h>

// Receives the window's private messages (WM_APP and up) and its timers.
class HiddenWindowOwner {
public:
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~HiddenWindowOwner() = default;
};

class HiddenWindow {
public:
    explicit HiddenWindow(HiddenWindowOwner* owner);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_;
};
