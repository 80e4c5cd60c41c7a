/*
 * Opens courier's modeless dialogs from their templates. The template's window class is registered
 * on first use with DialogBase::ClassProc<WM_INITDIALOG>. The dialog is then created with the
 * DialogBase pointer as its WM_INITDIALOG parameter, centred, shown and brought forward.
 */
#include "CourierDialog.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The class procedures do the work; a dialog procedure is only there so
// that the dialog manager sends WM_INITDIALOG.
INT_PTR CALLBACK PassiveDialogProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// GetClassInfoExA succeeds once the class is registered, so opening the window again does not
// register it twice.
void RegisterOnce(const char* className)
{
    WNDCLASSEXA existing = {sizeof existing};
    if (!GetClassInfoExA(CourierModule(), className, &existing))
        DW_CreateDlgClass(CourierModule(), className, DialogBase::ClassProc<WM_INITDIALOG>);
}

}  // namespace

HWND OpenDialog(int templateId, const char* className, DialogBase* dialog)
{
    RegisterOnce(className);
    HWND window = CreateDialogParamA(CourierModule(), MAKEINTRESOURCEA(templateId), nullptr, PassiveDialogProcedure,
                                     reinterpret_cast<LPARAM>(dialog));
    if (!window)
        return nullptr;
    DW_Center(window, true);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return window;
}

std::string Printf(const char* format, ...)
{
    // Text longer than 511 characters is cut off, and vsnprintf still ends it with a NUL.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}
