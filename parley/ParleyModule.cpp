#include "ParleyModule.h"

#include <commctrl.h>

#include "ParleyMessages.h"

namespace {
HINSTANCE g_instance = nullptr;
}  // namespace

HINSTANCE ParleyInstance()
{
    return g_instance;
}

void SetParleyInstance(HINSTANCE instance)
{
    g_instance = instance;
}

HWND OpenParleyDialog(int templateId, DialogBase* dialog)
{
    // The templates' text boxes are of the rich edit class; NUV.EXE loads it
    // at start, but a dialog must not fail for a host that did not. Loading
    // in DllMain is not allowed, so it is done here, once.
    static const HMODULE richEdit = LoadLibraryA("RICHED32.DLL");
    (void)richEdit;
    // The same holds for the list views and progress bars of the file windows.
    static const BOOL commonControls = [] {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&classes);
    }();
    (void)commonControls;
    return DialogBase::openClassed<WM_PARLEY_INIT>(dialog, g_instance, templateId);
}
