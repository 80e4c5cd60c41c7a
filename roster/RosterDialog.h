// How the library's modeless windows of their own class ("NUVUInfo",
// "NUVUHist") open: created without owner, given their object with message
// 1029, then shown. One window procedure serves both classes.
#pragma once

#include <windows.h>

#include "DialogBase.h"

enum : UINT { MSG_OPEN_DIALOG = 1029 };  // lParam: the window's object

const WNDPROC RosterDialogProc = DialogBase::ClassProc<MSG_OPEN_DIALOG>;

// The window owns `dialog` from then on; when the template fails, `dialog`
// is deleted here.
void OpenRosterDialog(int templateId, DialogBase* dialog);
