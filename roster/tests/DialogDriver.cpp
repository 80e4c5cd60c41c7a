/*
 * Runs a watcher thread that polls every 20 ms for a visible standard dialog with the caption,
 * marks it seen, and calls the action once. finish stops the polling and joins the thread.
 */
#include "DialogDriver.h"

// watcher_ is declared last, so caption_, act_ and both flags exist before the thread starts
// running watch.
DialogDriver::DialogDriver(std::string caption, std::function<void(HWND)> act)
    : caption_(std::move(caption)), act_(std::move(act)), watcher_([this] { watch(); })
{
}

bool DialogDriver::finish()
{
    stop_ = true;
    if (watcher_.joinable())
        watcher_.join();
    return seen_;
}

void DialogDriver::watch()
{
    while (!stop_) {
        HWND dialog = FindWindowA("#32770", caption_.c_str());
        if (dialog && IsWindowVisible(dialog)) {
            seen_ = true;
            act_(dialog);
            return;
        }
        Sleep(20);
    }
}

std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // One extra character is reserved for the terminator GetWindowTextA writes, and the string is
    // then shrunk to the count it returns.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(control, &text[0], static_cast<int>(text.size()))));
    return text;
}

void Press(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
