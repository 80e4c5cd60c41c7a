// The object that runs a plain window (one that is not a dialog: for those
// see DialogBase), kept in the window itself. The object is the last
// argument of CreateWindowEx; the window takes it with WM_NCCREATE, its first
// message, into GWLP_USERDATA.
//
// ObjectWindowProc<Object> is the window procedure of such a class: it hands
// every message from WM_NCCREATE on to the object's
// `std::optional<LRESULT> onWindowMessage(HWND, UINT, WPARAM, LPARAM)`, and
// leaves to DefWindowProc what the object does not answer.
// ObjectWindowClass<Object> registers such a class.
#pragma once

#include <windows.h>

#include <optional>

// The window's object, taken from the creation parameters at WM_NCCREATE;
// null before then, without one, and after ForgetWindowObject.
template <class Object>
Object* WindowObject(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<Object*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Before the object goes: messages still queued for the window then reach
// DefWindowProc, not a dead object.
inline void ForgetWindowObject(HWND window)
{
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

template <class Object>
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Object* self = WindowObject<Object>(window, message, lParam))
        if (const std::optional<LRESULT> reply = self->onWindowMessage(window, message, wParam, lParam))
            return *reply;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers, once per process, the class `name` of `module` served by
// ObjectWindowProc<Object>; returns the name for CreateWindowEx.
template <class Object>
const char* ObjectWindowClass(const char* name, HINSTANCE module = GetModuleHandleA(nullptr))
{
    WNDCLASSA windowClass = {};
    if (!GetClassInfoA(module, name, &windowClass)) {
        windowClass.lpfnWndProc = ObjectWindowProc<Object>;
        windowClass.hInstance = module;
        windowClass.lpszClassName = name;
        RegisterClassA(&windowClass);
    }
    return name;
}
