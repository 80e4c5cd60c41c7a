// DW_NewDlg, DW_FindDlg and DW_CloseDlg: one DLG_WINDOW_STRUCT per open
// dialog, and the lookup the message loop uses for dialog keyboard handling.
#include "DialogRegistry.h"

#include <map>

#include "facade.h"
#include "nuv_export.h"

namespace {

// std::map keeps each node in place, so the pointers handed out stay valid
// until the record is dropped.
std::map<HWND, DLG_WINDOW_STRUCT>& Records()
{
    static std::map<HWND, DLG_WINDOW_STRUCT> records;
    return records;
}

}  // namespace

NUV_EXPORT DLG_WINDOW_STRUCT* DW_NewDlg(HWND window, void* user, void* extra1, void* extra2)
{
    DLG_WINDOW_STRUCT& record = Records()[window];
    record = DLG_WINDOW_STRUCT{window, user, extra1, extra2};
    return &record;
}

NUV_EXPORT DLG_WINDOW_STRUCT* DW_FindDlg(HWND window)
{
    auto found = Records().find(window);
    return found == Records().end() ? nullptr : &found->second;
}

NUV_EXPORT void DW_CloseDlg(HWND window)
{
    Records().erase(window);
}

bool RouteToDialog(MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd)
        return false;
    HWND dialog = GetAncestor(message.hwnd, GA_ROOT);
    if (!dialog || !DW_FindDlg(dialog))
        return false;
    return IsDialogMessageA(dialog, &message) != FALSE;
}
