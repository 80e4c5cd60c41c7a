#include "FinishedDialog.h"

#include <shellapi.h>

#include "ParleyMessages.h"
#include "ParleyModule.h"
#include "ParleyRes.h"
#include "facade.h"

namespace {

// Owned by the dialog from its init message until it closes.
struct FinishedRecord {
    std::string folder;
};

FinishedRecord* RecordOf(HWND window)
{
    DLG_WINDOW_STRUCT* record = DW_FindDlg(window);
    return record ? static_cast<FinishedRecord*>(record->user) : nullptr;
}

void OnInit(HWND window, FinishedRecord* record)
{
    DW_Center(window, true);
    SetFocus(GetDlgItem(window, IDB_DONE_GOTO));
    DW_NewDlg(window, record, nullptr, nullptr);
    SetDlgItemTextA(window, IDT_DONE_FOLDER, record->folder.c_str());
}

void Close(HWND window, FinishedRecord* record)
{
    delete record;
    DW_CloseDlg(window);
    DestroyWindow(window);
}

} // namespace

void OpenFinishedDialog(const std::string& saveFolder)
{
    auto* record = new FinishedRecord{saveFolder};
    if (!OpenParleyDialog(IDD_FINISHED, record))
        delete record;
}

LRESULT CALLBACK FinishedDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PARLEY_INIT) {
        OnInit(window, reinterpret_cast<FinishedRecord*>(lParam));
        return 0;
    }
    FinishedRecord* record = RecordOf(window);
    if (!record)
        return DefDlgProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDB_DONE_GOTO)
            ShellExecuteA(window, "open", record->folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        else if (LOWORD(wParam) == IDCANCEL)
            Close(window, record);
        return 0;
    case WM_CLOSE:
        Close(window, record);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
