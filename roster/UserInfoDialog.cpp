// The User Info window. It keeps the contact's number, not its slot: the
// table is sorted again whenever details change, which moves slots under
// an open window.
#include "UserInfoDialog.h"

#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "MainWindowLink.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "facade.h"

namespace {

enum : UINT {
    MSG_OPEN_INFO = 1029,
    MSG_INFO_CHANGED = 1034, // wParam: the slot whose details changed
};

template <size_t N>
std::string Bounded(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

uint32_t NumberOf(const DLG_WINDOW_STRUCT& record)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record.user));
}

// A copy of the contact's details; false once the contact is gone.
bool Details(uint32_t number, USER_INFO_STRUCT* out)
{
    std::lock_guard<std::mutex> guard(Roster().lock);
    const Contact* contact = Roster().table.find(number);
    if (!contact)
        return false;
    *out = contact->info;
    return true;
}

void SetStatus(HWND window, const char* text) { SetDlgItemTextA(window, IDT_INFO_STATUS, text); }

void Fill(HWND window, uint32_t number)
{
    USER_INFO_STRUCT info;
    if (!Details(number, &info))
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(info.userNumber));
    SetDlgItemTextA(window, IDE_INFO_NUMBER, text);
    SetDlgItemTextA(window, IDE_INFO_NICK, Bounded(info.nickname).c_str());
    SetDlgItemTextA(window, IDE_INFO_FIRST, Bounded(info.firstName).c_str());
    SetDlgItemTextA(window, IDE_INFO_LAST, Bounded(info.lastName).c_str());
    SetDlgItemTextA(window, IDE_INFO_EMAIL, Bounded(info.email).c_str());
}

void OnOpen(HWND window, uint32_t number)
{
    DW_NewDlg(window, reinterpret_cast<void*>(static_cast<uintptr_t>(number)), nullptr, nullptr);
    SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(LoadIconA(nullptr, IDI_INFORMATION)));
    SetForegroundWindow(window);
    DW_Center(window, true);
    Fill(window, number);
    SetStatus(window, "Ready.");
}

bool SlotHolds(WPARAM slot, uint32_t number)
{
    std::lock_guard<std::mutex> guard(Roster().lock);
    const ContactTable& table = Roster().table;
    const Contact* contact = slot < table.slotCount() ? table.at(slot) : nullptr;
    return contact && contact->number() == number;
}

void OnInfoChanged(HWND window, uint32_t number, WPARAM slot)
{
    if (!SlotHolds(slot, number))
        return;
    Fill(window, number);
    EnableWindow(GetDlgItem(window, IDB_INFO_UPDATE), TRUE);
    SetStatus(window, "Information Updated!");
}

void OnUpdate(HWND window, uint32_t number)
{
    EnableWindow(GetDlgItem(window, IDB_INFO_UPDATE), FALSE);
    SetStatus(window, "Sent Update Request...Waiting for reply");
    RequestDetails(number);
}

void OnSendEmail(uint32_t number)
{
    USER_INFO_STRUCT info;
    if (!Details(number, &info))
        return;
    const std::string target = "mailto:" + Bounded(info.email);
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OnCommand(HWND window, uint32_t number, WPARAM id)
{
    switch (LOWORD(id)) {
    case IDB_INFO_UPDATE:
        OnUpdate(window, number);
        break;
    case IDB_INFO_EMAIL:
        OnSendEmail(number);
        break;
    default:
        break;
    }
}

// Done, Escape and the close box: whatever became of the contact.
bool IsCloseRequest(UINT message, WPARAM wParam)
{
    return message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
}

} // namespace

void OpenUserInfoDialog(uint32_t number)
{
    HWND window = CreateDialogParamA(Roster().instance, MAKEINTRESOURCEA(IDD_USER_INFO), nullptr, nullptr, 0);
    if (!window)
        return;
    SendMessageA(window, MSG_OPEN_INFO, 0, static_cast<LPARAM>(number));
    ShowWindow(window, SW_SHOW);
}

// Once the contact is deleted the window is inert: only closing it works.
LRESULT CALLBACK UserInfoDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_OPEN_INFO) {
        OnOpen(window, static_cast<uint32_t>(lParam));
        return 0;
    }
    if (IsCloseRequest(message, wParam)) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY)
        DW_CloseDlg(window);
    const DLG_WINDOW_STRUCT* record = DW_FindDlg(window);
    USER_INFO_STRUCT info;
    if (!record || !Details(NumberOf(*record), &info))
        return DefDlgProcA(window, message, wParam, lParam);
    const uint32_t number = NumberOf(*record);
    switch (message) {
    case MSG_INFO_CHANGED:
        OnInfoChanged(window, number, wParam);
        return 0;
    case WM_COMMAND:
        OnCommand(window, number, wParam);
        return 0;
    default:
        return DefDlgProcA(window, message, wParam, lParam);
    }
}
