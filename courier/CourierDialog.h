// What courier's two windows share: the module their templates and classes
// live in, how a window is opened from its template, how it finds its state
// record again, and printf-style text for captions and notices.
#pragma once

#include <windows.h>

#include <string>

#include "facade.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE CourierModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// Creates the dialog of `templateId`, whose template names `className`, with
// `state` as its WM_INITDIALOG parameter; centres and shows it. Null when it
// could not be created, in which case the init handler never ran.
HWND OpenDialog(int templateId, const char* className, WNDPROC procedure, void* state);

// The state record a window hung on its DLG_WINDOW_STRUCT at init.
template <class State>
State* StateOf(HWND window)
{
    DLG_WINDOW_STRUCT* record = DW_FindDlg(window);
    return record ? static_cast<State*>(record->user) : nullptr;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
