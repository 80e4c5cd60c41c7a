// Test helper: watches for the message boxes that the code under test shows
// on this thread, keeps their titles and texts and presses OK, so a test sees
// what the user would see and never waits for a person.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "TestThread.h"

struct CaughtBox {
    std::string title;
    std::string text;
};

class BoxCatcher {
public:
    BoxCatcher();
    ~BoxCatcher();
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;

    // Call once the code under test has returned: every box it showed has
    // been closed by then.
    std::vector<CaughtBox> finish();

private:
    void watch();
    void catchOpenBoxes();

    std::atomic<bool> stop_{false};
    std::vector<CaughtBox> boxes_;
    std::vector<HWND> pressed_;
    TestThread watcher_;
};
