// DW_Info: a modeless notice with an optional icon, the text in a read-only
// box (so it can be selected and copied) and an OK button. It sizes itself
// to the text, up to a limit past which the text scrolls.
#include "InfoWindow.h"

#include <algorithm>

#include "FacadeModule.h"
#include "GdiHandles.h"
#include "facade.h"
#include "nuv_export.h"

namespace {

// Class name registered by RegisterInfoWindowClass and used by DW_Info to create the window; the
// tests find the window by this name and its title.
const char kInfoClass[] = "NUVInfo";
const int kMargin = 12;
const int kIconSize = 32;
const int kMinTextWidth = 200;
const int kMaxTextWidth = 420;
const int kMaxTextHeight = 320;
const int kEditSlack = 8;  // the edit box's inner margins
const int kButtonWidth = 75;
const int kButtonHeight = 23;
// Control id of the text box; the OK button uses IDOK instead, so GetDlgItem(window, IDOK) finds
// it and its click arrives as WM_COMMAND with IDOK.
const int kTextId = 100;
// DW_Info passes these same two styles to both AdjustWindowRectEx and CreateWindowExA; if they
// differed, the client area would not match layout.client.
const DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
const DWORD kExStyle = WS_EX_DLGMODALFRAME;

// All rectangles are in client coordinates; client is the size the client area must have, and
// scrolls says the text height was capped.
struct InfoLayout {
    RECT icon;
    RECT text;
    RECT button;
    SIZE client;
    bool scrolls;
};

// The size the text takes in the window's font, broken at `maxWidth`.
SIZE MeasureText(const char* text, int maxWidth)
{
    ScopedDC screen(nullptr);
    ScopedSelect font(screen.get(), FacadeFont());
    RECT box = {0, 0, maxWidth, 0};
    // DT_CALCRECT measures without drawing: it starts from a box of width maxWidth and height 0
    // and writes the extent of the wrapped text back into box.
    DrawTextA(screen.get(), text, -1, &box, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL | DT_WORDBREAK);
    return SIZE{box.right, box.bottom};
}

InfoLayout LayOut(const char* text, bool hasIcon)
{
    InfoLayout layout = {};
    SIZE natural = MeasureText(text, kMaxTextWidth);
    // Example: text measuring 150 x 40 gives width max(150, 200) + 8 = 208 and height 48, which
    // stays under 320, so nothing scrolls.
    int width = std::max(natural.cx, static_cast<LONG>(kMinTextWidth)) + kEditSlack;
    int height = natural.cy + kEditSlack;
    layout.scrolls = height > kMaxTextHeight;
    // Example: 200 lines of 16 pixels give a height of 3208, so the height is cut to 320 and the
    // width gains a scroll bar's width, so the bar takes no room from the text.
    if (layout.scrolls) {
        height = kMaxTextHeight;
        width += GetSystemMetrics(SM_CXVSCROLL);
    }
    int textLeft = kMargin;
    if (hasIcon) {
        SetRect(&layout.icon, kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize);
        textLeft += kIconSize + kMargin;
    }
    SetRect(&layout.text, textLeft, kMargin, textLeft + width, kMargin + height);
    // The button goes below the taller of the text and the icon: height 48 with an icon gives 12 +
    // 48 + 12 = 72.
    int buttonTop = kMargin + std::max(height, hasIcon ? kIconSize : 0) + kMargin;
    // With an icon the text starts at 12 + 32 + 12 = 56, so a text width of 208 ends at 264 and
    // the client is 276 wide; the button is then centred at (276 - 75) / 2 = 100.
    layout.client.cx = layout.text.right + kMargin;
    layout.client.cy = buttonTop + kButtonHeight + kMargin;
    int buttonLeft = (layout.client.cx - kButtonWidth) / 2;
    SetRect(&layout.button, buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight);
    return layout;
}

HWND AddChild(HWND parent, const char* className, const char* text, DWORD style, const RECT& at, int id)
{
    // For a child window the hMenu argument carries the control id.
    HWND child = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                                 at.bottom - at.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 FacadeModule(), nullptr);
    // Without WM_SETFONT a control draws in the system font rather than the one MeasureText
    // measured with; FALSE skips a redraw, since the window is not shown yet.
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(FacadeFont()), FALSE);
    return child;
}

void AddControls(HWND window, const InfoLayout& layout, const char* text, HICON icon)
{
    if (icon) {
        HWND picture = AddChild(window, "Static", nullptr, SS_ICON, layout.icon, -1);
        SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    // The scroll bar is added only when LayOut capped the height, and LayOut already widened the
    // box to make room for it.
    AddChild(window, "Edit", text, WS_TABSTOP | ES_MULTILINE | ES_READONLY | (layout.scrolls ? WS_VSCROLL : 0),
             layout.text, kTextId);
    AddChild(window, "Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, layout.button, IDOK);
}

LRESULT OnCommand(HWND window, WORD id)
{
    // OK and Cancel both destroy the window; WM_DESTROY then drops its dialog record.
    if (id == IDOK || id == IDCANCEL)
        DestroyWindow(window);
    return 0;
}

LRESULT CALLBACK InfoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return OnCommand(window, LOWORD(wParam));
    case DM_GETDEFID:  // the text box asks this when Enter is pressed in it
        // Returning IDOK with DC_HASDEFID in the high word makes Enter typed in the multiline text
        // box act as a click on OK.
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_DESTROY:
        // Every way the window is destroyed passes through here, so the record made by DW_NewDlg
        // is never left behind.
        DW_CloseDlg(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void RegisterInfoWindowClass()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = InfoProcedure;
    windowClass.hInstance = FacadeModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is the form a class background brush takes for a system
    // colour.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kInfoClass;
    // The result is ignored: when DW_Init runs again, registration fails on the existing class and
    // nothing changes.
    RegisterClassExA(&windowClass);
}

NUV_EXPORT void DW_Info(const char* title, const char* text, HICON icon)
{
    if (!text)
        text = "";
    // A null title shows as empty in the same way as text, below.
    InfoLayout layout = LayOut(text, icon != nullptr);
    RECT frame = {0, 0, layout.client.cx, layout.client.cy};
    // Turns the client size into the outer window size for these styles.
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    HWND window = CreateWindowExA(kExStyle, kInfoClass, title ? title : "", kStyle, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, FacadeModule(), nullptr);
    // If creation fails, the function returns with no window and no dialog record.
    if (!window)
        return;
    AddControls(window, layout, text, icon);
    // Registered like a dialog so the message loop gives it Tab, Enter and Escape.
    DW_NewDlg(window, nullptr, nullptr, nullptr);
    // The window is created at (0, 0), so it has to be moved; true centres it on the work area.
    DW_Center(window, true);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // Putting the focus on OK lets Enter and Escape work at once.
    SetFocus(GetDlgItem(window, IDOK));
}
