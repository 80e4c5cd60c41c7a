#include "FileOptionsDialog.h"

#include "ParleyModule.h"
#include "ParleyRes.h"
#include "XferSettings.h"

namespace {

void OnInit(HWND dialog)
{
    // "SAdd" absent or 0 brings up Add; "SLoad" must be set to load.
    CheckDlgButton(dialog, IDX_OPT_ADD, ReadXferInt("SAdd") <= 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDX_OPT_LOAD, ReadXferInt("SLoad") > 0 ? BST_CHECKED : BST_UNCHECKED);
}

void OnOk(HWND dialog)
{
    WriteXferInt("SAdd", IsDlgButtonChecked(dialog, IDX_OPT_ADD) == BST_CHECKED ? 0 : 1);
    WriteXferInt("SLoad", IsDlgButtonChecked(dialog, IDX_OPT_LOAD) == BST_CHECKED ? 1 : 0);
}

} // namespace

void ShowFileOptions(HWND owner)
{
    DialogBoxParamA(ParleyInstance(), MAKEINTRESOURCEA(IDD_FILE_OPTIONS), owner, FileOptionsProc, 0);
}

INT_PTR CALLBACK FileOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            OnOk(dialog);
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
