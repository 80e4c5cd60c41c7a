/*
 * Pure placement arithmetic for the main window, free or docked, within a work area.
 */
#include "DockPlacement.h"

#include "DockBar.h"

namespace {
constexpr int kSnapPixels = 10;
constexpr int kFrameOverlap = 4;
constexpr int kRightOverlap = 5;
}  // namespace

int DockedHeight(const RECT& work)
{
    return work.bottom - work.top + kFrameOverlap;
}

WindowPlace DockedPlace(int edge, const RECT& work, int width)
{
    // With work area left 0, right 1024 and width 199, docking left gives x = -4 and docking right
    // gives x = 1024 - 199 + 5 = 830, with y = top - 4 and height = work height + 4.
    const int x = edge == DockBar::LEFT ? work.left - kFrameOverlap : work.right - width + kRightOverlap;
    return {edge, x, work.top - kFrameOverlap, width, DockedHeight(work)};
}

WindowPlace DragPlace(POINT cursor, const RECT& work, int width, int dockState, int freeHeight, POINT grab)
{
    // The snap zones are 10 pixels wide. A cursor x at or below left + 10 snaps left, below right
    // - 10 the window is free, and anything else snaps right.
    if (cursor.x <= work.left + kSnapPixels) {
        WindowPlace place = DockedPlace(DockBar::LEFT, work, width);
        if (dockState == DockBar::LEFT)
            place.x = work.left - width;
        return place;
    }
    if (cursor.x < work.right - kSnapPixels)
        return {DockBar::NONE, cursor.x - grab.x, cursor.y - grab.y, width, freeHeight};
    WindowPlace place = DockedPlace(DockBar::RIGHT, work, width);
    if (dockState == DockBar::RIGHT)
        place.x = work.right;
    return place;
}
