// Recording window for conduit's tests.
#include "TestWindow.h"

#include "MainWindowMessages.h"
#include "WindowObject.h"
#include "conduit.h"

TestWindow::TestWindow()
{
    // The last argument hands this object to the class's window procedure, and HWND_MESSAGE makes
    // a message-only window that is never shown but still receives sent and posted messages.
    window_ = CreateWindowExA(0, ObjectWindowClass<TestWindow>("ConduitTestWindow"), "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, GetModuleHandleA(nullptr), this);
}

TestWindow::~TestWindow()
{
    DestroyWindow(window_);
}

std::optional<LRESULT> TestWindow::onWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Result and event messages are recorded in arrival order and answered 0. The two questions
    // answer with whatever the test has put in ownStatus or ownNumber. Any other message yields
    // std::nullopt.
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
