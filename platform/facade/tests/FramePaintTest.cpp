// The dark frames: the main window's frame is painted, its client area and
// any DC that is not a popup menu's are left alone.
#include <windows.h>

#include <gtest/gtest.h>

#include "FacadeTesting.h"
#include "facade.h"

namespace {

const int kFrame = 6;
const COLORREF kWhite = RGB(255, 255, 255);

// A frame of its own size, drawn by nobody else: the system's sizing frame
// may be left to the desktop's window manager, out of the program's reach.
LRESULT CALLBACK FramedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCALCSIZE) {
        InflateRect(reinterpret_cast<RECT*>(lParam), -kFrame, -kFrame);
        return 0;
    }
    if (message == WM_NCPAINT || message == WM_ERASEBKGND)
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A visible framed window, white all over to begin with.
HWND MakeWhiteFramedWindow()
{
    static const ATOM registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = FramedProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "NUVTestFramed";
        return RegisterClassA(&windowClass);
    }();
    EXPECT_TRUE(registered);
    HWND window = CreateWindowExA(0, "NUVTestFramed", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 300, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    HDC dc = GetWindowDC(window);
    RECT all = {0, 0, 200, 300};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
    return window;
}

COLORREF PixelAt(HWND window, int x, int y)
{
    HDC dc = GetWindowDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

COLORREF FramePixel(HWND window)
{
    return PixelAt(window, kFrame / 2, 150);
}
COLORREF ClientPixel(HWND window)
{
    return PixelAt(window, 100, 150);
}

bool IsDark(COLORREF colour)
{
    return colour != CLR_INVALID && GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 200;
}

TEST(DW_PaintNC, PaintsFrameDarkAndClientNot)
{
    OwnedWindow window(MakeWhiteFramedWindow());
    ASSERT_EQ(kWhite, FramePixel(window.Get()));
    DW_PaintNC(window.Get());
    EXPECT_TRUE(IsDark(FramePixel(window.Get()))) << std::hex << FramePixel(window.Get());
    EXPECT_EQ(kWhite, ClientPixel(window.Get()));
    DW_PaintNC(nullptr);
}

TEST(DW_PaintMenuNC, LeavesOtherDCsAlone)
{
    OwnedWindow window(MakeWhiteFramedWindow());
    DW_PaintMenuNC(nullptr);
    HDC screen = GetDC(nullptr);
    DW_PaintMenuNC(screen);
    HDC memory = CreateCompatibleDC(screen);
    DW_PaintMenuNC(memory);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    HDC windowDC = GetWindowDC(window.Get());
    DW_PaintMenuNC(windowDC);
    ReleaseDC(window.Get(), windowDC);
    EXPECT_EQ(kWhite, FramePixel(window.Get()));
}

}  // namespace
