// Test helper for modal dialogs: a thread that waits for a dialog with the
// caption to show on the tested thread and acts on it as the user would,
// so the test itself never blocks on a person.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "TestThread.h"

class DialogDriver {
public:
    DialogDriver(std::string caption, std::function<void(HWND)> act);
    ~DialogDriver() { finish(); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Call once the dialog code has returned; whether the dialog showed.
    bool finish();

private:
    void watch();

    std::string caption_;
    std::function<void(HWND)> act_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    TestThread watcher_;
};

// What the dialog's control holds, read from another thread.
std::string ControlText(HWND dialog, int id);
// Presses the button, as a click would.
void Press(HWND dialog, int id);
