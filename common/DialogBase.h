// One dialog procedure for every dialog and dialog-class window of the
// client. It keeps the object that runs a window in the window itself
// (DWLP_USER), hands each message to a small virtual handler, and frees the
// object with its window, so no dialog writes that plumbing again.
//
// Three ways in:
// - DialogProc, the procedure of a template that has no class of its own:
//   the object comes with WM_INITDIALOG (runModal).
// - PageProc, the procedure of a property sheet page: the object is the
//   lParam of the page's PROPSHEETPAGE, and stays its giver's.
// - ClassProc<InitMessage>, the window procedure of a dialog class that a
//   template names in its CLASS statement: the object comes with the
//   library's own init message, sent once the window exists (openClassed);
//   messages before it get the dialog manager's default treatment.
//
// A modeless window owns its object and deletes it on WM_NCDESTROY; a
// modal dialog's or a page's object belongs to the caller (usually on its
// stack).
#pragma once

#include <windows.h>

#include <optional>

class DialogBase {
public:
    // A handler's answer: the message's result, or nothing when the message
    // is left to the default treatment.
    using Reply = std::optional<LRESULT>;

    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;
    virtual ~DialogBase() = default;

    // The window, from the init message until WM_NCDESTROY; null otherwise.
    HWND window() const { return window_; }

    // Runs the template modally with this object, which stays the caller's.
    // Returns what close() was given, or -1 when the dialog failed to open.
    INT_PTR runModal(HINSTANCE instance, int templateId, HWND owner);

    // Creates a template whose class is served by ClassProc<InitMessage>,
    // modeless and without owner, gives it `dialog` with the init message
    // and shows it; the window owns `dialog` from then on. Null when the
    // template failed: `dialog` stays the caller's then.
    template <UINT InitMessage>
    static HWND openClassed(DialogBase* dialog, HINSTANCE instance, int templateId)
    {
        return openClassedWith(InitMessage, dialog, instance, templateId);
    }

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    template <UINT InitMessage>
    static LRESULT CALLBACK ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return classDispatch(InitMessage, window, message, wParam, lParam);
    }

protected:
    DialogBase() = default;

    // Ends a modal dialog with `result`; destroys a modeless window (and
    // with it this object: touch no member after calling it).
    void close(INT_PTR result = IDCANCEL);

    // The window is attached. Answers the init message: for WM_INITDIALOG,
    // true lets the dialog manager put the focus on the first control, false
    // keeps the focus the handler set.
    virtual bool onInit() { return true; }
    virtual Reply onCommand(WORD id, WORD code, HWND control) { return std::nullopt; }
    virtual Reply onNotify(NMHDR& header) { return std::nullopt; }
    // True when the timer was ours.
    virtual bool onTimer(UINT_PTR id) { return false; }
    // The close box or Alt+F4. By default the same as the Cancel button,
    // and close(IDCANCEL) when no handler takes Cancel.
    virtual void onClose();
    // WM_DESTROY: the window and its controls still exist.
    virtual void onDestroy() {}
    // Every other message.
    virtual Reply onMessage(UINT message, WPARAM wParam, LPARAM lParam) { return std::nullopt; }

private:
    static DialogBase* attached(HWND window);
    void attach(HWND window);
    static void detach(HWND window);
    Reply dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR dialogDispatch(DialogBase* initial, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static HWND openClassedWith(UINT initMessage, DialogBase* dialog, HINSTANCE instance, int templateId);
    static LRESULT classDispatch(UINT initMessage, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    bool modal_ = false;         // ended with EndDialog
    bool ownedByWindow_ = true;  // deleted on WM_NCDESTROY
};
