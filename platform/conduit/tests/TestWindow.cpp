// Recording window for conduit's tests.
#include "TestWindow.h"

#include "conduit.h"

namespace {
const char CLASS_NAME[] = "ConduitTestWindow";
}

TestWindow::TestWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, CLASS_NAME, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
}

TestWindow::~TestWindow()
{
    DestroyWindow(window_);
}

LRESULT CALLBACK TestWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case DS_MSG_RESULT:
    case DS_MSG_EVENT:
        self->messages.push_back({message, wParam, lParam});
        return 0;
    case 1034:
        return self->ownStatus;
    case 1035:
        return static_cast<LRESULT>(self->ownNumber);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
