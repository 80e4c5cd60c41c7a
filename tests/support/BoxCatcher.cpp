/*
 * A background thread polls every 10 ms for visible dialog-class windows of this process, records
 * each new one's title and message text, and posts an OK click to it. pressed_ holds every box
 * already pressed, so none is recorded twice. boxes_ and pressed_ are touched only by the watcher
 * thread until finish() stops and joins it and then returns boxes_. If a pressed box stays visible
 * more than ten seconds after the latest new press, the whole process exits with code 1.
 */
#include "BoxCatcher.h"

#include <algorithm>
#include <cstdio>

namespace {

// A box still open this long after OK was pressed will not close: the test
// ends as failed rather than waiting for ever.
const DWORD closeTimeoutMs = 10000;
const DWORD pollMs = 10;

std::string windowText(HWND window)
{
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Keeps only visible windows of this process whose class is "#32770", the standard dialog class;
// returning TRUE lets the enumeration go on to the next top-level window.
BOOL CALLBACK collectDialog(HWND window, LPARAM found)
{
    char className[16] = "";
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetClassNameA(window, className, sizeof className) && lstrcmpA(className, "#32770") == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// The message text is the box's only static control with text.
BOOL CALLBACK findMessageText(HWND child, LPARAM text)
{
    // The first static child with nonempty text wins: returning FALSE stops EnumChildWindows, so a
    // later static is never read.
    char className[16] = "";
    GetClassNameA(child, className, sizeof className);
    std::string candidate = windowText(child);
    if (lstrcmpiA(className, "Static") != 0 || candidate.empty())
        return TRUE;
    *reinterpret_cast<std::string*>(text) = candidate;
    return FALSE;
}

}  // namespace

// watcher_ is declared after stop_, boxes_ and pressed_, so they are built before the thread
// starts using them.
BoxCatcher::BoxCatcher() : watcher_([this] { watch(); })
{
}

BoxCatcher::~BoxCatcher()
{
    finish();
}

std::vector<CaughtBox> BoxCatcher::finish()
{
    // stop_ is atomic because watch() reads it on the other thread; the loop sees it within one
    // poll.
    stop_ = true;
    if (watcher_.joinable())
        watcher_.join();
    return boxes_;
}

void BoxCatcher::watch()
{
    DWORD lastPress = 0;
    while (!stop_) {
        size_t before = pressed_.size();
        catchOpenBoxes();
        if (pressed_.size() != before)
            lastPress = GetTickCount();
        // The timeout runs from the latest new press, not from each box's own press.
        bool stuck = std::any_of(pressed_.begin(), pressed_.end(),
                                 [](HWND box) { return IsWindow(box) && IsWindowVisible(box); });
        if (stuck && GetTickCount() - lastPress > closeTimeoutMs) {
            std::fprintf(stderr, "BoxCatcher: a message box did not close on OK\n");
            std::fflush(stderr);
            ExitProcess(1);
        }
        Sleep(pollMs);
    }
}

void BoxCatcher::catchOpenBoxes()
{
    std::vector<HWND> open;
    EnumWindows(collectDialog, reinterpret_cast<LPARAM>(&open));
    for (HWND box : open) {
        if (std::find(pressed_.begin(), pressed_.end(), box) != pressed_.end())
            continue;
        CaughtBox caught{windowText(box), std::string()};
        EnumChildWindows(box, findMessageText, reinterpret_cast<LPARAM>(&caught.text));
        boxes_.push_back(caught);
        pressed_.push_back(box);
        // Posted, not sent, so the watcher never blocks on the dialog's thread.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    }
}
