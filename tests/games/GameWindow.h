// The one window a stand-in game shows, and its message loop.
#pragma once

#include <windows.h>

// WM_DESTROY posts the quit message that ends RunGameWindow's loop; every other message gets the
// default handling.
inline LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline int RunGameWindow(HINSTANCE instance, const char* windowClass, const char* title)
{
    WNDCLASSA type = {};
    type.lpfnWndProc = GameWindowProc;
    type.hInstance = instance;
    type.lpszClassName = windowClass;
    RegisterClassA(&type);
    CreateWindowA(windowClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr, instance,
                  nullptr);
    MSG message;
    // GetMessageA returns 0 on WM_QUIT and -1 on error, so "> 0" stops on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
