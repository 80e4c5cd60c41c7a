// What courier's two windows share: the module their templates and classes
// live in, how a window is opened from its template, and printf-style text
// for captions and notices.
#pragma once

#include <windows.h>

#include <string>

#include "DialogBase.h"
#include "facade.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE CourierModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// Creates the dialog of `templateId`, whose template names `className`,
// with `dialog` as its WM_INITDIALOG parameter; centres and shows it. The
// window then owns `dialog`. Null when it could not be created, in which case
// the init handler never ran and `dialog` stays the caller's.
HWND OpenDialog(int templateId, const char* className, DialogBase* dialog);

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
