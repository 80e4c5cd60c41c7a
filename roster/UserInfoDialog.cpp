// The User Info window. It keeps the contact's number, not its slot: the
// table is sorted again whenever details change, which moves slots under
// an open window.
#include "UserInfoDialog.h"

#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CriticalSection.h"
#include "MainWindowLink.h"
#include "RosterDialog.h"
#include "RosterRes.h"
#include "RosterState.h"
#include "FieldText.h"
#include "facade.h"

namespace {

enum : UINT { MSG_INFO_CHANGED = 1034 };  // wParam: the slot whose details changed

// A copy of the contact's details; false once the contact is gone.
bool Details(uint32_t number, USER_INFO_STRUCT* out)
{
    // Copying under the lock lets the caller fill the controls without holding it.
    CriticalSectionGuard guard(Roster().lock);
    const Contact* contact = Roster().table.find(number);
    if (!contact)
        return false;
    *out = contact->info;
    return true;
}

void SetStatus(HWND window, const char* text)
{
    SetDlgItemTextA(window, IDT_INFO_STATUS, text);
}

void Fill(HWND window, uint32_t number)
{
    USER_INFO_STRUCT info;
    if (!Details(number, &info))
        return;
    // Sixteen bytes hold any 32-bit long printed with %ld, sign included.
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(info.userNumber));
    SetDlgItemTextA(window, IDE_INFO_NUMBER, text);
    SetDlgItemTextA(window, IDE_INFO_NICK, FieldText(info.nickname).c_str());
    SetDlgItemTextA(window, IDE_INFO_FIRST, FieldText(info.firstName).c_str());
    SetDlgItemTextA(window, IDE_INFO_LAST, FieldText(info.lastName).c_str());
    SetDlgItemTextA(window, IDE_INFO_EMAIL, FieldText(info.email).c_str());
}

// A change notice names a slot, but a sort since then may have put another contact or none there.
// Slots past the end hold no contact.
bool SlotHolds(WPARAM slot, uint32_t number)
{
    CriticalSectionGuard guard(Roster().lock);
    const ContactTable& table = Roster().table;
    const Contact* contact = slot < table.slotCount() ? table.at(slot) : nullptr;
    return contact && contact->number() == number;
}

void OnInfoChanged(HWND window, uint32_t number, WPARAM slot)
{
    if (!SlotHolds(slot, number))
        return;
    Fill(window, number);
    // Re-enables the Update button that OnUpdate disabled while a reply was awaited.
    EnableWindow(GetDlgItem(window, IDB_INFO_UPDATE), TRUE);
    SetStatus(window, "Information Updated!");
}

void OnUpdate(HWND window, uint32_t number)
{
    // The button stays disabled until a matching MSG_INFO_CHANGED arrives, so repeated presses
    // send no further requests meanwhile.
    EnableWindow(GetDlgItem(window, IDB_INFO_UPDATE), FALSE);
    SetStatus(window, "Sent Update Request...Waiting for reply");
    RequestDetails(number);
}

void OnSendEmail(uint32_t number)
{
    USER_INFO_STRUCT info;
    if (!Details(number, &info))
        return;
    // The address comes from the copy made under the lock, and the shell opens the mailto target.
    const std::string target = "mailto:" + FieldText(info.email);
    ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Once the contact is deleted the window is inert: only closing it works.
class UserInfoDialog final : public DialogBase {
public:
    explicit UserInfoDialog(uint32_t number) : number_(number) {}

private:
    bool onInit() override
    {
        HWND window = this->window();
        DW_NewDlg(window, this, nullptr, nullptr);
        // Setting the class icon changes it for every window of this class.
        SetClassLongA(window, GCL_HICON, reinterpret_cast<LONG>(LoadIconA(nullptr, IDI_INFORMATION)));
        SetForegroundWindow(window);
        DW_Center(window, true);
        Fill(window, number_);
        SetStatus(window, "Ready.");
        return true;
    }

    // Done, Escape and the close box: whatever became of the contact.
    Reply onCommand(WORD id, WORD, HWND) override
    {
        // Closing is handled before the contact check, so it still works after the contact is
        // deleted.
        if (id == IDCANCEL) {
            close();
            return 0;
        }
        // Every other command gets no reply here once the number is no longer in the table.
        if (!contactKept())
            return std::nullopt;
        if (id == IDB_INFO_UPDATE)
            OnUpdate(window(), number_);
        else if (id == IDB_INFO_EMAIL)
            OnSendEmail(number_);
        return 0;
    }

    void onDestroy() override { DW_CloseDlg(window()); }

    Reply onMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        // Other messages, and notices that arrive after the contact's deletion, get no reply here.
        if (message != MSG_INFO_CHANGED || !contactKept())
            return std::nullopt;
        OnInfoChanged(window(), number_, wParam);
        return 0;
    }

    // Takes a throwaway copy only to learn whether the number is still in the table.
    bool contactKept() const
    {
        USER_INFO_STRUCT info;
        return Details(number_, &info);
    }

    const uint32_t number_;
};

}  // namespace

void OpenUserInfoDialog(uint32_t number)
{
    // The object is handed over at once, and OpenRosterDialog deletes it if the window cannot be
    // made.
    OpenRosterDialog(IDD_USER_INFO, new UserInfoDialog(number));
}
