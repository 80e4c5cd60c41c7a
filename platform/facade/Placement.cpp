// Window placement: centring, keeping on screen and the rounded shape.
#include "Placement.h"

#include <algorithm>

#include "GdiHandles.h"
#include "facade.h"
#include "nuv_export.h"

RECT WorkArea()
{
    RECT area;
    // If the work area cannot be read, the whole primary screen is used instead.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return area;
}

POINT CentredIn(const RECT& area, int width, int height)
{
    // For a box larger than the area the result lies before the area's edge: an area 0 to 1000 and
    // a width 1200 give -100.
    return POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
}

POINT KeptInside(const RECT& area, POINT origin, int width, int height)
{
    // min runs before max, so the left and top edges win: an area 0 to 1000, a width 1200 and x 50
    // give min(50, -200) = -200, then max(-200, 0) = 0.
    origin.x = std::max(std::min(origin.x, area.right - width), area.left);
    origin.y = std::max(std::min(origin.y, area.bottom - height), area.top);
    return origin;
}

namespace {

long long AreaOf(const RECT& box)
{
    // The product is formed in long long, because the width times the height of a large box can
    // overflow int.
    return static_cast<long long>(box.right - box.left) * (box.bottom - box.top);
}

RECT WorkAreaNearest(const RECT& box)
{
    MONITORINFO monitor = {sizeof monitor};
    if (!GetMonitorInfoA(MonitorFromRect(&box, MONITOR_DEFAULTTONEAREST), &monitor))
        return WorkArea();
    return monitor.rcWork;
}

}  // namespace

POINT KeptVisible(POINT origin, int width, int height)
{
    RECT box = {origin.x, origin.y, origin.x + width, origin.y + height};
    RECT area = WorkAreaNearest(box);
    RECT shown;
    // A box entirely off the nearest area fails IntersectRect; a box 199 wide with only 49 columns
    // showing has 2 * 49 < 199, so it is moved.
    if (IntersectRect(&shown, &box, &area) && 2 * AreaOf(shown) >= AreaOf(box))
        return origin;
    return KeptInside(area, origin, width, height);
}

namespace {

// What a window is centred on: the work area, or its owner's rectangle.
RECT CentringFrame(HWND window, bool onScreen)
{
    HWND owner = GetWindow(window, GW_OWNER);
    RECT frame;
    // Centring falls back to the work area when asked to, when there is no owner, or when the
    // owner's rectangle cannot be read.
    if (onScreen || !owner || !GetWindowRect(owner, &frame))
        return WorkArea();
    return frame;
}

}  // namespace

NUV_EXPORT void DW_Center(HWND window, bool onScreen)
{
    RECT bounds;
    if (!GetWindowRect(window, &bounds))
        return;
    POINT origin = CentredIn(CentringFrame(window, onScreen), bounds.right - bounds.left, bounds.bottom - bounds.top);
    // With SWP_NOSIZE, the zero width and height are ignored.
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

NUV_EXPORT void DW_ReRound(HWND window)
{
    RECT bounds;
    if (!GetWindowRect(window, &bounds))
        return;
    // The region's right and bottom edges are exclusive.
    GiveWindowRegion(window, GdiObject<HRGN>(CreateRoundRectRgn(0, 0, bounds.right - bounds.left + 1,
                                                                bounds.bottom - bounds.top + 1, 12, 12)));
}
