// The news shown once at start, until the user asks not to see this news
// again: it is then kept as "news.old" until a new "news.dat" arrives.
#include <windows.h>

#include <string>

#include "DataFiles.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "facade.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

const int NEWS_CLOSED = 10;

void OnInit(HWND window, const std::string& news)
{
    DW_Center(window, true);
    // News of any length is shown whole.
    SendDlgItemMessageA(window, IDE_NEWS_TEXT, EM_LIMITTEXT, 0, 0);
    SetDlgItemTextA(window, IDE_NEWS_TEXT, news.c_str());
    SetFocus(GetDlgItem(window, IDCANCEL));
}

void OnContinue(HWND window)
{
    if (IsDlgButtonChecked(window, IDX_NEWS_HIDE) == BST_CHECKED)
        MoveFileExA("news.dat", "news.old", MOVEFILE_REPLACE_EXISTING);
    EndDialog(window, NEWS_CLOSED);
}

INT_PTR CALLBACK NewsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        OnInit(window, *reinterpret_cast<const std::string*>(lParam));
        return FALSE;  // the focus is set
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        OnContinue(window);
        return TRUE;
    }
    return FALSE;
}

} // namespace

NUV_EXPORT void DU_ShowNews(void)
{
    std::string news;
    if (!ReadWholeFile("news.dat", &news))
        return;
    DialogBoxParamA(Roster().instance, MAKEINTRESOURCEA(IDD_NEWS), Roster().mainWindow,
                    NewsDialogProc, reinterpret_cast<LPARAM>(&news));
}
