// The caller's side in conduit's tests: a window that records the result and
// event messages and answers the main window's questions (own number and
// status). Its messages run through PumpUntil (loopback.h).
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "loopback.h"

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return window_; }
    std::optional<LRESULT> onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<RecordedMessage> messages;
    unsigned long ownNumber = 0;
    unsigned short ownStatus = 300;

private:
    HWND window_;
};
