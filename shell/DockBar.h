// The main window registered as a desktop toolbar at one screen edge, for
// as long as it is docked.
#pragma once

#include <windows.h>

class DockBar {
public:
    enum Edge : int { NONE = 0, LEFT = 10, RIGHT = 20 };

    DockBar(HWND window, Edge edge);
    ~DockBar();
    DockBar(const DockBar&) = delete;
    DockBar& operator=(const DockBar&) = delete;

    // Tells the shell where the window now stands.
    void claim();

private:
    HWND window_;
    Edge edge_;
};
