// The dark frame of the skinned windows: the main window's non-client area
// and the border of the owner-drawn popup menus.
#include "facade.h"

#include <cstring>

#include "GdiHandles.h"
#include "nuv_export.h"

namespace {

const COLORREF kFrameColour = RGB(24, 24, 40);
const COLORREF kFrameEdgeColour = RGB(96, 96, 128);

// Fills everything of the window outside its client area, with a lighter
// outer edge so the frame stands apart from what lies behind it.
void PaintFrame(HWND window)
{
    RECT bounds;
    RECT client;
    if (!GetWindowRect(window, &bounds) || !GetClientRect(window, &client))
        return;
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -bounds.left, -bounds.top);
    OffsetRect(&bounds, -bounds.left, -bounds.top);

    ScopedDC dc(window, ScopedDC::WHOLE_WINDOW);
    if (!dc.get())
        return;
    ExcludeClipRect(dc.get(), client.left, client.top, client.right, client.bottom);
    GdiObject<HBRUSH> frame(CreateSolidBrush(kFrameColour));
    GdiObject<HBRUSH> edge(CreateSolidBrush(kFrameEdgeColour));
    FillRect(dc.get(), &bounds, frame.get());
    FrameRect(dc.get(), &bounds, edge.get());
}

bool IsPopupMenuWindow(HWND window)
{
    char className[16];
    return window && GetClassNameA(window, className, sizeof className) && strcmp(className, "#32768") == 0;
}

}  // namespace

NUV_EXPORT void DW_PaintNC(HWND window)
{
    if (IsWindow(window))
        PaintFrame(window);
}

NUV_EXPORT void DW_PaintMenuNC(HDC dc)
{
    // Item DCs of a popup menu belong to the menu's window; any other DC
    // (memory, screen, another window's) is left alone.
    HWND window = dc ? WindowFromDC(dc) : nullptr;
    if (IsPopupMenuWindow(window))
        PaintFrame(window);
}
