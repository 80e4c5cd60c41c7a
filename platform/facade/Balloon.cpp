// DW_ShowBalloon: a small pale yellow note beside the mouse pointer. It
// never takes the focus from the window the user is working in.
#include "Balloon.h"

#include <string>

#include "FacadeModule.h"
#include "GdiHandles.h"
#include "Placement.h"
#include "facade.h"
#include "nuv_export.h"

namespace {

const char kBalloonClass[] = "NUVBalloon";
const COLORREF kBalloonColour = RGB(255, 255, 225);
const int kPadX = 4;
const int kPadY = 2;
const int kBelowCursor = 20;  // clear of the pointer's arrow
const DWORD kStyle = WS_POPUP | WS_BORDER;
const DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
// Nicknames may hold '&': show it, do not underline.
const UINT kTextFormat = DT_NOPREFIX | DT_EXPANDTABS;

std::string WindowText(HWND window)
{
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, &text[0], static_cast<int>(text.size())));
    return text;
}

void OnPaint(HWND window)
{
    PaintSession paint(window);
    RECT client;
    GetClientRect(window, &client);
    GdiObject<HBRUSH> background(CreateSolidBrush(kBalloonColour));
    FillRect(paint.get(), &client, background.get());
    ScopedSelect font(paint.get(), FacadeFont());
    SetBkMode(paint.get(), TRANSPARENT);
    SetTextColor(paint.get(), RGB(0, 0, 0));
    InflateRect(&client, -kPadX, -kPadY);
    DrawTextA(paint.get(), WindowText(window).c_str(), -1, &client, kTextFormat);
}

LRESULT CALLBACK BalloonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT fills everything
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window size that holds the text with its padding and border.
SIZE BalloonSize(const char* text)
{
    ScopedDC screen(nullptr);
    ScopedSelect font(screen.get(), FacadeFont());
    RECT box = {0, 0, 0, 0};
    DrawTextA(screen.get(), text, -1, &box, kTextFormat | DT_CALCRECT);
    InflateRect(&box, kPadX, kPadY);
    AdjustWindowRectEx(&box, kStyle, FALSE, kExStyle);
    return SIZE{box.right - box.left, box.bottom - box.top};
}

// Below the pointer, or above it when there is no room below.
POINT BalloonOrigin(SIZE size)
{
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    RECT area = WorkArea();
    POINT origin = {cursor.x, cursor.y + kBelowCursor};
    if (origin.y + size.cy > area.bottom)
        origin.y = cursor.y - size.cy - kPadY;
    return KeptInside(area, origin, size.cx, size.cy);
}

}  // namespace

void RegisterBalloonClass()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_SAVEBITS;
    windowClass.lpfnWndProc = BalloonProcedure;
    windowClass.hInstance = FacadeModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kBalloonClass;
    RegisterClassExA(&windowClass);
}

NUV_EXPORT HWND DW_ShowBalloon(const char* text)
{
    if (!text)
        text = "";
    SIZE size = BalloonSize(text);
    POINT origin = BalloonOrigin(size);
    HWND balloon = CreateWindowExA(kExStyle, kBalloonClass, text, kStyle, origin.x, origin.y, size.cx, size.cy, nullptr,
                                   nullptr, FacadeModule(), nullptr);
    if (balloon)
        ShowWindow(balloon, SW_SHOWNOACTIVATE);
    return balloon;
}
