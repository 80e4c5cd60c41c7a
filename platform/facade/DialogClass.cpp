// DW_CreateDlgClass: window classes that dialog templates name in their
// CLASS statement, so a dialog gets its library's own window procedure.
#include "facade.h"

#include "nuv_export.h"

NUV_EXPORT void DW_CreateDlgClass(HINSTANCE instance, const char* className, WNDPROC procedure)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;  // the dialog manager keeps its data there
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
}
