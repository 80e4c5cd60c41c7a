// DW_CreateMain: the skinned main window. Borderless but sizeable, with a
// system menu so the task bar can close it; its owner paints everything.
#include "facade.h"

#include "Placement.h"
#include "nuv_export.h"

namespace {

const int kDefaultHeight = 400;  // for a height that was never saved
const int kUnsaved = -1;         // x and y both this: never placed

// Registering again (a second main window of the same class) is no error.
bool RegisterMainClass(const char* className, WNDPROC procedure, HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    return RegisterClassExA(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

NUV_EXPORT HWND DW_CreateMain(const char* className, WNDPROC procedure, int x, int y, int width, int height,
                              HINSTANCE instance)
{
    if (!RegisterMainClass(className, procedure, instance))
        return nullptr;
    if (height <= 0)
        height = kDefaultHeight;
    const POINT origin =
        x == kUnsaved && y == kUnsaved ? CentredIn(WorkArea(), width, height) : KeptVisible(POINT{x, y}, width, height);
    x = origin.x;
    y = origin.y;
    return CreateWindowExA(0, className, "NUV", WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX, x, y, width,
                           height, nullptr, nullptr, instance, nullptr);
}
