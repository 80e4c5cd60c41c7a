/*
 * Routes every message of a dialog, property page or dialog-class window to the DialogBase object
 * stored in the window's DWLP_USER slot. The entry procedures differ only in how the object
 * arrives: DialogProc gets it from WM_INITDIALOG's lParam, PageProc from the PROPSHEETPAGEA, and
 * classDispatch from the custom init message. attach stores the pointer, dispatch splits messages
 * among virtual handlers, and detach on WM_NCDESTROY clears the slot and deletes objects the
 * window owns.
 */
#include "DialogBase.h"

#include <prsht.h>

namespace {

// Messages whose result a dialog procedure returns itself instead of
// through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

}  // namespace

DialogBase* DialogBase::attached(HWND window)
{
    // Zero in DWLP_USER, before attach and after detach, reads as no object.
    return reinterpret_cast<DialogBase*>(GetWindowLongPtrA(window, DWLP_USER));
}

void DialogBase::attach(HWND window)
{
    window_ = window;
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
}

void DialogBase::detach(HWND window)
{
    DialogBase* self = attached(window);
    if (!self)
        return;
    // Cleared first: nothing the destructor causes may reach the object.
    SetWindowLongPtrA(window, DWLP_USER, 0);
    self->window_ = nullptr;
    // runModal and PageProc clear this flag, so only objects given to openClassed are deleted
    // here.
    if (self->ownedByWindow_)
        delete self;
}

INT_PTR DialogBase::runModal(HINSTANCE instance, int templateId, HWND owner)
{
    // Set before DialogBoxParamA, since WM_INITDIALOG and every later message arrive inside that
    // call.
    modal_ = true;
    ownedByWindow_ = false;
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND DialogBase::openClassedWith(UINT initMessage, DialogBase* dialog, HINSTANCE instance, int templateId)
{
    // No dialog procedure is given, so the class's window procedure alone sees the messages, and
    // it attaches nothing until the init message below.
    HWND window = CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), nullptr, nullptr, 0);
    if (!window)
        return nullptr;
    // Sent synchronously, so the object is attached and onInit has run before the window is shown.
    SendMessageA(window, initMessage, 0, reinterpret_cast<LPARAM>(dialog));
    ShowWindow(window, SW_SHOW);
    return window;
}

void DialogBase::onClose()
{
    if (!onCommand(IDCANCEL, BN_CLICKED, nullptr))
        close(IDCANCEL);  // `this` may be gone when Cancel was taken: touch nothing
}

void DialogBase::close(INT_PTR result)
{
    // EndDialog makes DialogBoxParamA return result; DestroyWindow leads to detach, which may
    // delete this object.
    if (modal_)
        EndDialog(window_, result);
    else
        DestroyWindow(window_);
}

DialogBase::Reply DialogBase::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_TIMER:
        return onTimer(wParam) ? Reply(0) : std::nullopt;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_DESTROY:
        onDestroy();
        return std::nullopt;  // the dialog manager still has its own part to do
    default:
        return onMessage(message, wParam, lParam);
    }
}

INT_PTR CALLBACK DialogBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only WM_INITDIALOG carries the object, as the lParam that runModal passed.
    DialogBase* initial = message == WM_INITDIALOG ? reinterpret_cast<DialogBase*>(lParam) : nullptr;
    return dialogDispatch(initial, window, message, wParam, lParam);
}

INT_PTR CALLBACK DialogBase::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogBase* initial = nullptr;
    if (message == WM_INITDIALOG && lParam) {
        const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        initial = reinterpret_cast<DialogBase*>(page->lParam);
        // The page's object stays with whoever filled in the PROPSHEETPAGE, so detach must not
        // delete it.
        if (initial)
            initial->ownedByWindow_ = false;
    }
    return dialogDispatch(initial, window, message, wParam, lParam);
}

INT_PTR DialogBase::dialogDispatch(DialogBase* initial, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!initial)
            return TRUE;
        DialogBase* self = initial;
        self->attach(window);
        return self->onInit() ? TRUE : FALSE;
    }
    if (message == WM_NCDESTROY) {
        detach(window);
        return FALSE;
    }
    DialogBase* self = attached(window);
    if (!self)
        return FALSE;  // before WM_INITDIALOG (WM_SETFONT) or after the object went
    const Reply reply = self->dispatch(message, wParam, lParam);
    // `self` may be gone now: the handler may have destroyed the window.
    if (!reply)
        return FALSE;
    if (ReturnsDirectly(message))
        return static_cast<INT_PTR>(*reply);
    // For every other handled message, the result goes in DWLP_MSGRESULT, and TRUE tells the
    // dialog manager the message was processed.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, *reply);
    return TRUE;
}

LRESULT DialogBase::classDispatch(UINT initMessage, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The attached check sends a second init message, or one with no object, on to dispatch
    // instead of attaching over the first object.
    if (message == initMessage && lParam != 0 && !attached(window)) {
        auto* self = reinterpret_cast<DialogBase*>(lParam);
        self->attach(window);
        return self->onInit() ? TRUE : FALSE;
    }
    if (message == WM_NCDESTROY) {
        detach(window);
        // DefDlgProcA still gets WM_NCDESTROY after the object is gone, for its own part of the
        // teardown.
        return DefDlgProcA(window, message, wParam, lParam);
    }
    DialogBase* self = attached(window);
    if (!self)
        return DefDlgProcA(window, message, wParam, lParam);
    const Reply reply = self->dispatch(message, wParam, lParam);
    // `self` may be gone now: the handler may have destroyed the window.
    return reply ? *reply : DefDlgProcA(window, message, wParam, lParam);
}
