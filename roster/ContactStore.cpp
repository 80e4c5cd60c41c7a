// The contact list and "list.dat", and the exports that feed the list with
// the server's news.
#include "ContactStore.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "ContactListFile.h"
#include "ContactRows.h"
#include "DataFiles.h"
#include "EventBlock.h"
#include "EventQueue.h"
#include "MainWindowLink.h"
#include "PingThread.h"
#include "RosterState.h"
#include "codes.h"
#include "conduit.h"
#include "facade.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

const char LIST_FILE[] = "list.dat";

// The contact with the number; number 0 means the selected contact, looked
// for from the first visible row under the view or from slot 0.
Contact* FindForQuery(unsigned long number, bool fromFirstVisibleRow)
{
    RosterState& roster = Roster();
    if (number)
        return roster.table.find(number);
    const size_t first = fromFirstVisibleRow ? FirstVisibleSlot(roster.table, roster.view, roster.scrollOffset) : 0;
    for (size_t slot = first; slot < roster.table.slotCount(); ++slot) {
        Contact* contact = roster.table.at(slot);
        if (contact && contact->selected && (!fromFirstVisibleRow || PassesView(*contact, roster.view)))
            return contact;
    }
    return nullptr;
}

// The numbers of every contact, taken under the lock: the callers then work
// on them without holding it.
std::vector<uint32_t> ContactNumbers()
{
    std::vector<uint32_t> numbers;
    CriticalSectionGuard guard(Roster().lock);
    const ContactTable& table = Roster().table;
    for (size_t slot = 0; slot < table.slotCount(); ++slot)
        if (const Contact* contact = table.at(slot))
            numbers.push_back(contact->number());
    return numbers;
}

void RestoreMessages(Contact& contact)
{
    const std::string path = MessageFilePath(contact.number());
    std::string saved;
    if (!ReadWholeFile(path.c_str(), &saved))
        return;
    for (const std::string& block : ParseMessageFile(saved))
        QueueEvent(contact, block.data(), static_cast<uint32_t>(block.size()), OwnedSocket(), Arrival::RESTORED);
    // Written back at once rather than deleted: a corrupt tail goes, and the
    // messages are not lost if the process is killed before the next write.
    StoreMessages(contact);
}

}  // namespace

std::unique_ptr<Contact> CreateContact(const USER_INFO_STRUCT& info)
{
    auto contact = std::make_unique<Contact>(info);
    RestoreMessages(*contact);
    return contact;
}

bool StoreMessages(const Contact& contact)
{
    const std::string path = MessageFilePath(contact.number());
    const std::string bytes = SerializeMessageFile(contact);
    const bool stored = bytes.empty() ? DeleteDataFile(path.c_str()) : ReplaceFileContents(path.c_str(), bytes);
    if (!stored)
        ReportFailedSave(path.c_str());
    return stored;
}

int AddContact(std::unique_ptr<Contact> contact)
{
    CriticalSectionGuard guard(Roster().lock);
    if (Roster().table.find(contact->number()))
        return -1;
    return static_cast<int>(Roster().table.add(std::move(contact)));
}

// Adds each record as DU_AddUser(record, true) would, without its walk of
// the table per record and with one listing of the data folder instead of
// an open per contact: a list of thousands would load in quadratic time and
// mostly wait on files that do not exist.
void LoadContactList()
{
    std::string bytes;
    if (!ReadWholeFile(LIST_FILE, &bytes))
        return;
    const std::vector<uint32_t> present = ContactNumbers();
    std::unordered_set<uint32_t> numbers(present.begin(), present.end());
    const DataFolderListing messageFiles("*.tmp");
    std::vector<std::unique_ptr<Contact>> contacts;
    for (const USER_INFO_STRUCT& record : ParseContactList(bytes)) {
        if (!numbers.insert(record.userNumber).second)
            continue;
        auto contact = std::make_unique<Contact>(record);
        if (messageFiles.has(MessageFilePath(record.userNumber)))
            RestoreMessages(*contact);
        contact->pingOnAddress = true;
        contacts.push_back(std::move(contact));
    }
    CriticalSectionGuard guard(Roster().lock);
    for (std::unique_ptr<Contact>& contact : contacts)
        Roster().table.add(std::move(contact));
    Roster().table.sort();
}

bool SaveContactList()
{
    std::string bytes;
    {
        CriticalSectionGuard guard(Roster().lock);
        bytes = SerializeContactList(Roster().table);
    }
    if (ReplaceFileContents(LIST_FILE, bytes))
        return true;
    ReportFailedSave(LIST_FILE);
    return false;
}

void UnloadContacts()
{
    const DataFolderListing messageFiles("*.tmp");
    ContactTable& table = Roster().table;
    for (size_t slot = 0; slot < table.slotCount(); ++slot) {
        std::unique_ptr<Contact> contact = table.take(slot);
        if (!contact)
            continue;
        CloseQueuedSockets(*contact);
        if (!contact->events.empty() || messageFiles.has(MessageFilePath(contact->number())))
            StoreMessages(*contact);
    }
}

// The list is read here and written back by DU_Shutdown, never while the
// library is attached or detached: file work under the loader lock can hang
// the process. The window may have painted an empty list already.
NUV_EXPORT void DU_Init(void* mainWindow)
{
    if (!Roster().started) {
        LoadContactList();
        Roster().started = true;
    }
    Roster().mainWindow = static_cast<HWND>(mainWindow);
    RepaintList();
}

// The ping thread is joined first, so that nothing pings or marks a contact
// while the list is written and the contacts go. Without a DU_Init first the
// list was never read, and a save would wipe it.
NUV_EXPORT void DU_Shutdown(void)
{
    DU_StopPingThread();
    if (!Roster().started)
        return;
    Roster().started = false;
    SaveContactList();
    UnloadContacts();
}

NUV_EXPORT void DU_AddUser(USER_INFO_STRUCT info, bool loading)
{
    // Checked first so that a duplicate does not even touch its message file.
    {
        CriticalSectionGuard guard(Roster().lock);
        if (Roster().table.find(info.userNumber))
            return;
    }
    auto contact = CreateContact(info);
    contact->pingOnAddress = true;
    if (AddContact(std::move(contact)) < 0 || loading)
        return;
    PingContact(info.userNumber);
    {
        // That ping went to the address the record came with, none for a
        // search hit: the address the server is asked for next is pinged too.
        CriticalSectionGuard guard(Roster().lock);
        if (Contact* added = Roster().table.find(info.userNumber))
            added->pingOnAddress = true;
    }
    RequestDetails(info.userNumber);
    SortAndRepaint();
    SaveContactList();
}

NUV_EXPORT void DW_GotInfoRes(SEARCH_INFO_STRUCT* info)
{
    if (!info)
        return;
    SEARCH_INFO_STRUCT details = *info;
    DW_Strip(details.email, sizeof details.email);
    DW_Strip(details.nickname, sizeof details.nickname);
    DW_Strip(details.firstName, sizeof details.firstName);
    DW_Strip(details.lastName, sizeof details.lastName);
    int slot;
    {
        CriticalSectionGuard guard(Roster().lock);
        ContactTable& table = Roster().table;
        Contact* contact = table.find(details.userNumber);
        if (!contact)
            return;
        std::memcpy(&contact->info, &details, sizeof details);
        table.sort();
        slot = table.slotOf(details.userNumber);
    }
    RepaintList();
    HWND dialog = nullptr;
    while ((dialog = FindWindowExA(nullptr, dialog, "NUVUInfo", nullptr)) != nullptr)
        SendMessageA(dialog, 1034, static_cast<WPARAM>(slot), 0);
}

NUV_EXPORT void DU_IPInfo(IP_INFO_STRUCT* info)
{
    if (!info)
        return;
    bool pingNow = false;
    {
        CriticalSectionGuard guard(Roster().lock);
        Contact* contact = Roster().table.find(info->userNumber);
        if (!contact)
            return;
        contact->info.address = info->address;
        pingNow = contact->pingOnAddress;
    }
    if (pingNow)
        PingContact(info->userNumber);
}

NUV_EXPORT void DU_RefreshIP(unsigned serverSocket)
{
    for (uint32_t number : ContactNumbers())
        DS_WPacket(serverSocket, SERVER_ADDRESS_REQUEST, reinterpret_cast<const char*>(&number), sizeof number);
}

// Every change of the own status is told to each contact at once, with the
// status itself: a contact that heard only "online" would show Away, N/A or
// a game as Online until its next ping came back a minute later.
NUV_EXPORT void DU_StatusChange(unsigned long ownNumber, bool online)
{
    const uint16_t status = online ? AnnouncedStatus() : 0;
    std::vector<std::pair<uint32_t, uint32_t>> targets;  // number, address
    {
        CriticalSectionGuard guard(Roster().lock);
        const ContactTable& table = Roster().table;
        for (size_t slot = 0; slot < table.slotCount(); ++slot)
            if (const Contact* contact = table.at(slot))
                targets.emplace_back(contact->number(), contact->info.address);
    }
    for (const auto& target : targets) {
        in_addr address;
        address.s_addr = target.second;
        DS_Ping(address, ownNumber, online ? PING_ONLINE : PING_OFFLINE, status, target.first);
    }
}

NUV_EXPORT void DU_Offline(void)
{
    {
        CriticalSectionGuard guard(Roster().lock);
        const ContactTable& table = Roster().table;
        for (size_t slot = 0; slot < table.slotCount(); ++slot)
            if (Contact* contact = table.at(slot))
                contact->status = STATUS_OFFLINE;
    }
    SortAndRepaint();
}

NUV_EXPORT char* DU_GetVar(unsigned long number, unsigned long index)
{
    CriticalSectionGuard guard(Roster().lock);
    Contact* contact = FindForQuery(number, true);
    if (!contact)
        return nullptr;
    if (index == 5)
        return reinterpret_cast<char*>(&contact->temporary);
    if (index == 10)
        return reinterpret_cast<char*>(&contact->status);
    return nullptr;
}

NUV_EXPORT bool DU_IsVar(unsigned long number, int index)
{
    CriticalSectionGuard guard(Roster().lock);
    const Contact* contact = FindForQuery(number, false);
    if (!contact)
        return false;
    if (index == 5)
        return contact->temporary;
    return index > 1000 && index == contact->status + 1000;
}

NUV_EXPORT void DU_Query(unsigned long number)
{
    bool found = false;
    {
        CriticalSectionGuard guard(Roster().lock);
        const ContactTable& table = Roster().table;
        for (size_t slot = 0; slot < table.slotCount(); ++slot) {
            Contact* contact = table.at(slot);
            if (contact && contact->number() == number) {
                contact->unansweredPings = 0;
                contact->pingOnAddress = true;
                found = true;
            }
        }
    }
    if (found)
        RequestAddress(number);
}

NUV_EXPORT bool DU_ShowAway(unsigned long number, bool mark, unsigned short* statusOut)
{
    CriticalSectionGuard guard(Roster().lock);
    Contact* contact = Roster().table.find(number);
    if (!contact)
        return false;
    if (statusOut)
        *statusOut = contact->status;
    if (mark)
        contact->awayShown = true;
    return contact->awayShown;
}

NUV_EXPORT void DU_GameInfo(GAME_INFO* info, unsigned long number)
{
    if (!info)
        return;
    const unsigned long wanted = number ? number : OwnNumber();
    auto copy = std::make_unique<GAME_INFO>(*info);
    CriticalSectionGuard guard(Roster().lock);
    if (Contact* contact = Roster().table.find(wanted))
        contact->gameInfo = std::move(copy);
}
