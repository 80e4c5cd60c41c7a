// The program's one message loop, and the pump that keeps windows painting
// while a drag or scroll loop waits for the mouse button.
#include "facade.h"

#include "DialogRegistry.h"
#include "nuv_export.h"

namespace {

void Deliver(MSG& message)
{
    if (RouteToDialog(message))
        return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

}  // namespace

NUV_EXPORT int DW_MSGLoop(void)
{
    MSG message = {};
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return -1;
        Deliver(message);
    }
    return static_cast<int>(message.wParam);
}

NUV_EXPORT void DW_Idle(void)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit belongs to DW_MSGLoop: hand it back and stop pumping.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Deliver(message);
    }
}
