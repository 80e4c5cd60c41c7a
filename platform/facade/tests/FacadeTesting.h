// Helpers shared by facade's tests: windows that clean up after themselves,
// a plain popup to act on, window lookup and in-memory dialog templates.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facade.h"

// Destroys the window when the test ends, whatever it asserted.
class OwnedWindow {
public:
    explicit OwnedWindow(HWND window) : window_(window) {}
    ~OwnedWindow()
    {
        if (IsWindow(window_))
            DestroyWindow(window_);
    }
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;

    HWND Get() const { return window_; }

private:
    HWND window_;
};

// facade's classes are registered once for the whole run, as NUV.EXE does.
class FacadeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DW_Init(); }
};

inline std::string TextOf(HWND window)
{
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, &text[0], static_cast<int>(text.size())));
    return text;
}

inline std::string ClassOf(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

inline RECT BoundsOf(HWND window)
{
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    return bounds;
}

inline RECT TestWorkArea()
{
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// A visible popup of the given style, at (0, 0) unless told otherwise.
inline HWND MakePopup(int width, int height, DWORD style = WS_POPUP | WS_VISIBLE)
{
    static const char* className = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "NUVTestPopup";
        RegisterClassA(&windowClass);
        return "NUVTestPopup";
    }();
    return CreateWindowExA(0, className, "", style, 0, 0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

struct WindowSearch {
    std::string className;
    std::string title;
    HWND found;
};

inline BOOL CALLBACK MatchWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (ClassOf(window) != search->className || TextOf(window) != search->title)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The first top-level window of this thread with that class and title.
inline HWND FindThreadWindow(const std::string& className, const std::string& title)
{
    WindowSearch search = {className, title, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The first child of `parent` with that window class.
inline HWND FindChild(HWND parent, const char* className)
{
    return FindWindowExA(parent, nullptr, className, nullptr);
}

// Dialog procedure of the test dialogs: the window procedure of their class
// does the work, but only a dialog with a procedure gets WM_INITDIALOG.
inline INT_PTR CALLBACK PassiveDialogProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// A dialog template with no controls whose CLASS is `className`, as a
// resource compiler would lay it out.
inline std::vector<WORD> DialogTemplate(const char* className)
{
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = WS_POPUP | WS_CAPTION;
    header->cx = 100;
    header->cy = 50;
    words.push_back(0);  // no menu
    for (const char* c = className; *c; ++c)
        words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    words.push_back(0);  // empty caption
    return words;
}
