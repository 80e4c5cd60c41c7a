// The message-only windows that receive conduit's socket notices.
#include "hidden_window.h"

#include "WindowObject.h"

namespace {

const char CLASS_NAME[] = "NUVConduit";

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* owner = WindowObject<HiddenWindowOwner>(window, message, lParam);
    if (owner && (message >= WM_APP || message == WM_TIMER))
        return owner->OnMessage(message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&HiddenWindowProc), &module);
    return module;
}

// Registered once per process; conduit may be unloaded and loaded again, so
// the class goes with the module.
class WindowClass {
public:
    WindowClass()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = HiddenWindowProc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = CLASS_NAME;
        RegisterClassA(&wc);
    }
    ~WindowClass() { UnregisterClassA(CLASS_NAME, ThisModule()); }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;
};

void EnsureClass()
{
    static WindowClass windowClass;
}

}  // namespace

HiddenWindow::HiddenWindow(HiddenWindowOwner* owner)
{
    EnsureClass();
    window_ = CreateWindowExA(0, CLASS_NAME, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), owner);
}

HiddenWindow::~HiddenWindow()
{
    if (!window_)
        return;
    // Messages still queued for this window must not reach a dead owner.
    ForgetWindowObject(window_);
    DestroyWindow(window_);
}
