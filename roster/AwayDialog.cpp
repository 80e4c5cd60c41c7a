// The Away and N/A message editor: the text sent back to whoever messages
// the user in that state. The main program changes its status only when
// the user pressed Continue.
#include <windows.h>

#include <string>

#include "DataFiles.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "codes.h"
#include "facade.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

enum : int { EDIT_SAVED = 10, EDIT_CANCELLED = 50 };
enum : size_t { AWAY_FILE_SIZE = 250, AWAY_BUFFER_SIZE = 256 };

unsigned StatusOf(HWND window)
{
    return static_cast<unsigned>(GetWindowLongPtrA(window, DWLP_USER));
}

void OnInit(HWND window, unsigned status)
{
    DW_Center(window, true);
    SetWindowLongPtrA(window, DWLP_USER, static_cast<LONG_PTR>(status));
    SetWindowTextA(window, status == STATUS_NA ? "NUV - Set N/A Message" : "NUV - Set Away Message");
    std::string text;
    if (const char* path = AwayTextPath(status))
        text = ReadFileFront(path, AWAY_FILE_SIZE);
    SetDlgItemTextA(window, IDE_AWAY_TEXT, text.c_str());
    SendDlgItemMessageA(window, IDE_AWAY_TEXT, EM_LIMITTEXT, AWAY_FILE_SIZE, 0);
}

// The text ends with at least one zero inside its 250 bytes. A file that
// cannot be written keeps the old text; the status change goes ahead.
void OnContinue(HWND window)
{
    char text[AWAY_BUFFER_SIZE] = {};
    GetDlgItemTextA(window, IDE_AWAY_TEXT, text, AWAY_FILE_SIZE);
    if (const char* path = AwayTextPath(StatusOf(window)))
        ReplaceFileContents(path, std::string(text, AWAY_FILE_SIZE));
    EndDialog(window, EDIT_SAVED);
}

INT_PTR CALLBACK AwayDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        OnInit(window, static_cast<unsigned>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDB_AWAY_CONTINUE)
        OnContinue(window);
    else if (LOWORD(wParam) == IDCANCEL)
        EndDialog(window, EDIT_CANCELLED);
    return TRUE;
}

} // namespace

NUV_EXPORT int DU_EditAway(unsigned short status)
{
    const INT_PTR result = DialogBoxParamA(Roster().instance, MAKEINTRESOURCEA(IDD_AWAY),
                                           Roster().mainWindow, AwayDialogProc, status);
    return result == EDIT_SAVED ? EDIT_SAVED : EDIT_CANCELLED;
}
