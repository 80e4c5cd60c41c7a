// Recording window for conduit's tests.
#include "TestWindow.h"

#include "MainWindowMessages.h"
#include "WindowObject.h"
#include "conduit.h"

namespace {
const char CLASS_NAME[] = "ConduitTestWindow";
}

TestWindow::TestWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ObjectWindowProc<TestWindow>;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, CLASS_NAME, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
}

TestWindow::~TestWindow()
{
    DestroyWindow(window_);
}

std::optional<LRESULT> TestWindow::onWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DS_MSG_RESULT:
    case DS_MSG_EVENT:
        messages.push_back({message, wParam, lParam});
        return 0;
    case WM_NUV_GET_STATUS:
        return ownStatus;
    case WM_NUV_GET_OWN_NUMBER:
        return static_cast<LRESULT>(ownNumber);
    default:
        return std::nullopt;
    }
}
