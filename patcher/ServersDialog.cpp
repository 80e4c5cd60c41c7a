#include "ServersDialog.h"

#include "PatcherRes.h"
#include "PatchServerList.h"

namespace {

struct ServersChoice {
    std::string defaultHost;
    std::string chosenName;
};

void fillList(HWND dialog)
{
    for (const std::string& name : serverListNames(readServerListFile()))
        SendDlgItemMessageA(dialog, IDL_SERVERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void finish(HWND dialog, INT_PTR result)
{
    auto* choice = reinterpret_cast<ServersChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
    LRESULT selected = SendDlgItemMessageA(dialog, IDL_SERVERS, LB_GETCURSEL, 0, 0);
    choice->chosenName = choice->defaultHost;
    if (selected != LB_ERR) {
        char name[256] = "";
        if (SendDlgItemMessageA(dialog, IDL_SERVERS, LB_GETTEXTLEN, selected, 0) < LRESULT(sizeof name))
            SendDlgItemMessageA(dialog, IDL_SERVERS, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(name));
        choice->chosenName = name;
    }
    EndDialog(dialog, result);
}

INT_PTR onCommand(HWND dialog, WORD id, WORD notification)
{
    bool doubleClicked = id == IDL_SERVERS && notification == LBN_DBLCLK;
    if (id == IDB_CONNECT || id == IDCANCEL || doubleClicked)
        finish(dialog, doubleClicked ? IDL_SERVERS : id);
    return TRUE;
}

INT_PTR CALLBACK serversProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        fillList(dialog);
        return TRUE;
    case WM_COMMAND:
        return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    }
    return FALSE;
}

}  // namespace

INT_PTR chooseServer(HWND owner, const std::string& defaultHost, std::string& chosenName)
{
    ServersChoice choice{defaultHost, std::string()};
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SERVERS), owner, serversProc,
                                     reinterpret_cast<LPARAM>(&choice));
    chosenName = choice.chosenName;
    return result;
}
