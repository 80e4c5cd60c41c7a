// The commands of the main program's contact menu, carried out on the
// selected contact. The other libraries' dialogs may run message loops, so
// they are called with a copy of the contact taken under the lock, never
// with the lock held.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CommLogDialog.h"
#include "ContactRows.h"
#include "ContactStore.h"
#include "EventQueue.h"
#include "FieldText.h"
#include "GameInfoDialog.h"
#include "MainWindowLink.h"
#include "RosterState.h"
#include "UserInfoDialog.h"
#include "courier.h"
#include "nuv_export.h"
#include "parley.h"
#include "roster.h"

namespace {

// Menu command numbers as the main program passes them to DU_RCommand; the event code calls
// DU_RCommand(22) for a row click, which lands on CMD_MESSAGE.
enum : unsigned short {
    CMD_MESSAGE = 22,
    CMD_DELETE = 23,
    CMD_PING = 24,
    CMD_ADD_TO_LIST = 25,
    CMD_CHAT = 26,
    CMD_QUAKE2_INFO = 49,
    CMD_SUBSPACE_INFO = 55,
    CMD_SEND_EMAIL = 56,
    CMD_FILE = 57,
    CMD_USER_INFO = 61,
    CMD_COMM_LOG = 62,
};

const size_t NOTE_TEXT_SIZE = 1000;
// ShellExecuteA returns a value greater than 32 on success; 32 or less is an error code.
const INT_PTR SHELL_FAILED_AT_MOST = 32;

// The contact stays alive while a command runs: only this thread deletes
// contacts. The copies are what other libraries get.
struct Selection {
    Contact* contact;
    USER_INFO_STRUCT info;
    uint16_t status;
};

// Finds the first selected contact from the first visible slot onward that the current view shows,
// and copies its record and status while the lock is held; when it returns false, out is left
// untouched.
bool FindSelection(Selection* out)
{
    RosterState& roster = Roster();
    CriticalSectionGuard guard(roster.lock);
    const ContactTable& table = roster.table;
    for (size_t slot = FirstVisibleSlot(table, roster.view, roster.scrollOffset); slot < table.slotCount(); ++slot) {
        Contact* contact = table.at(slot);
        if (contact && contact->selected && PassesView(*contact, roster.view)) {
            *out = {contact, contact->info, contact->status};
            return true;
        }
    }
    return false;
}

void ShowNote(const char* format, const std::string& detail = std::string())
{
    char text[NOTE_TEXT_SIZE];
    // The note is cut to 999 characters; a format without %s ignores the detail.
    std::snprintf(text, sizeof text, format, detail.c_str());
    MessageBoxA(GetActiveWindow(), text, "NUV", MB_OK);
}

void SendMessageTo(const Selection& selection)
{
    DM_Send(selection.info, selection.status, OwnNumber(), Roster().mainWindow);
}

void DeleteSelected(const Selection& selection)
{
    // The contact leaves the table under the lock, so no other thread finds it, and its sockets,
    // messages and memory are dealt with after the lock is released.
    std::unique_ptr<Contact> deleted;
    {
        CriticalSectionGuard guard(Roster().lock);
        // The slot is looked up again by number; a negative slot means the contact is already
        // gone, and nothing happens.
        const int slot = Roster().table.slotOf(selection.info.userNumber);
        if (slot >= 0)
            deleted = Roster().table.take(static_cast<size_t>(slot));
    }
    if (!deleted)
        return;
    CloseQueuedSockets(*deleted);
    StoreMessages(*deleted);
    // Destroyed only after its queued messages went to its message file, and before the list is
    // saved and repainted.
    deleted.reset();
    SaveContactList();
    SortAndRepaint();
}

void PingOnAddress(const Selection& selection)
{
    {
        CriticalSectionGuard guard(Roster().lock);
        // With the flag set, DU_IPInfo pings the contact as soon as the server answers this
        // address request.
        selection.contact->pingOnAddress = true;
    }
    RequestAddress(selection.info.userNumber);
}

void AddToList(const Selection& selection)
{
    {
        CriticalSectionGuard guard(Roster().lock);
        selection.contact->temporary = false;
    }
    SortAndRepaint();
}

void InviteToChat(const Selection& selection)
{
    DC_SendInvite(selection.info, OwnNumber(), Roster().mainWindow);
}

void OfferFiles(const Selection& selection)
{
    DC_SendFiles(selection.info, OwnNumber(), Roster().mainWindow);
}

void SendEmail(const Selection& selection)
{
    const std::string address = FieldText(selection.info.email);
    // A field of one character or none counts as no address: "x", for example, is refused before
    // any shell call.
    if (address.size() <= 1) {
        ShowNote("User did not enter a valid email address.\n\n"
                 "You may want to try to refresh this users information.");
        return;
    }
    const std::string target = "mailto:" + address;
    const HINSTANCE result = ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= SHELL_FAILED_AT_MOST)
        ShowNote("There was an error launching email program to send email to: %s", address);
}

void ShowCommLog(const Selection& selection)
{
    OpenCommLogDialog(selection.info.userNumber);
}

// Both game commands open the dialog that fits the contact's game.
void ShowGameInfo(const Selection& selection)
{
    OpenGameInfoDialog(selection.info.userNumber);
}

void ShowUserInfo(const Selection& selection)
{
    OpenUserInfoDialog(selection.info.userNumber);
}

// DU_RCommand looks entries up by command number, and the first matching entry wins.
const struct {
    unsigned short command;
    void (*run)(const Selection&);
} COMMANDS[] = {
    {CMD_MESSAGE, SendMessageTo},    {CMD_DELETE, DeleteSelected},
    {CMD_PING, PingOnAddress},       {CMD_ADD_TO_LIST, AddToList},
    {CMD_CHAT, InviteToChat},        {CMD_SEND_EMAIL, SendEmail},
    {CMD_FILE, OfferFiles},          {CMD_COMM_LOG, ShowCommLog},
    {CMD_QUAKE2_INFO, ShowGameInfo}, {CMD_SUBSPACE_INFO, ShowGameInfo},
    {CMD_USER_INFO, ShowUserInfo},
};

}  // namespace

NUV_EXPORT void DU_RCommand(unsigned short command)
{
    // An unknown command returns without taking the lock; a known one does nothing when no contact
    // is selected.
    for (const auto& entry : COMMANDS) {
        if (entry.command != command)
            continue;
        Selection selection;
        if (FindSelection(&selection))
            entry.run(selection);
        return;
    }
}
