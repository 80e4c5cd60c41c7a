/*
 * Registers the window as a desktop toolbar when constructed and removes it when destroyed. claim
 * reports the window's current rectangle to the shell, and the shell's notifications arrive as
 * WM_NUV_APPBAR.
 */
#include "DockBar.h"

#include <shellapi.h>

#include "MainWindowMessages.h"

namespace {
APPBARDATA barData(HWND window)
{
    APPBARDATA data = {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    return data;
}
}  // namespace

DockBar::DockBar(HWND window, Edge edge) : window_(window), edge_(edge)
{
    APPBARDATA data = barData(window_);
    data.uCallbackMessage = WM_NUV_APPBAR;
    SHAppBarMessage(ABM_NEW, &data);
}

DockBar::~DockBar()
{
    APPBARDATA data = barData(window_);
    SHAppBarMessage(ABM_REMOVE, &data);
}

void DockBar::claim()
{
    APPBARDATA data = barData(window_);
    // Any edge other than LEFT, including NONE, is claimed as the right edge.
    data.uEdge = edge_ == LEFT ? ABE_LEFT : ABE_RIGHT;
    GetWindowRect(window_, &data.rc);
    SHAppBarMessage(ABM_SETPOS, &data);
}
