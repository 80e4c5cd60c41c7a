// Received events: accepting them, answering the sender, showing them when
// the user asks, and the blinking of the rows and the tray icon.
#include "EventQueue.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "AsyncSound.h"
#include "ContactRows.h"
#include "ContactStore.h"
#include "DataFiles.h"
#include "EventBlock.h"
#include "EventLook.h"
#include "GameInfoDialog.h"
#include "MainWindowLink.h"
#include "PingThread.h"
#include "RosterState.h"
#include "codes.h"
#include "conduit.h"
#include "courier.h"
#include "nuv_export.h"
#include "parley.h"
#include "roster.h"

namespace {

enum : int {
    AWAY_TEXT_SIZE = 250,
    WRITE_WAIT_AWAY = 5,
    WRITE_WAIT_BYTE = 1,
    ICON_SQUARE_WIDTH = 25,
};

void CloseEventSocket(SOCKET socket)
{
    if (socket != 0 && socket != INVALID_SOCKET)
        closesocket(socket);
}

// The away or N/A text, zero-padded to 250 bytes, or a single zero byte.
void AnswerMessage(SOCKET socket)
{
    const char* awayFile = AwayTextPath(OwnStatus());
    std::string text;
    if (awayFile && ReadWholeFile(awayFile, &text)) {
        text.resize(AWAY_TEXT_SIZE, '\0');
        DS_Write(socket, text.data(), AWAY_TEXT_SIZE, WRITE_WAIT_AWAY);
    } else {
        const char zero = 0;
        DS_Write(socket, &zero, 1, WRITE_WAIT_BYTE);
    }
}

void PlayEventSound(uint16_t code)
{
    if (const char* sound = LookOfEvent(code).sound)
        PlaySoundFileAsync(sound);
}

void AnswerGameInfoRequest(SOCKET socket)
{
    if (const GAME_INFO* game = OwnGame())
        DS_Write(socket, reinterpret_cast<const char*>(game), sizeof *game, WRITE_WAIT_AWAY);
}

// Whether a peer connection came from where the server says the contact is.
bool FromKnownAddress(const Contact& contact, in_addr sender)
{
    CriticalSectionGuard guard(Roster().lock);
    return contact.info.address != 0 && contact.info.address == sender.s_addr;
}

// A contact for an unknown sender, named by the number; null when too many
// unknown peers are queued already (the server's relays are not counted
// against that bound).
Contact* AddTemporaryContact(uint32_t number, in_addr address, bool relayed)
{
    if (!relayed) {
        CriticalSectionGuard guard(Roster().lock);
        if (Roster().table.temporaryCount() >= MAX_TEMPORARY_CONTACTS)
            return nullptr;
    }
    USER_INFO_STRUCT info = {};
    info.userNumber = number;
    info.address = address.s_addr;
    std::snprintf(info.nickname, sizeof info.nickname, "%lu", static_cast<unsigned long>(number));
    auto contact = CreateContact(info);
    contact->temporary = true;
    Contact* added = contact.get();
    return AddContact(std::move(contact)) < 0 ? nullptr : added;
}

void ShowEvent(Contact& contact, std::unique_ptr<PendingEvent> event)
{
    const uint16_t code = event->header().type;
    if (code == EVENT_MESSAGE || code == EVENT_SYSTEM_MESSAGE) {
        ShowMessageEvent(contact.info, contact.status, std::move(event));
    } else if (code == EVENT_CHAT_INVITE || code == EVENT_FILE_OFFER) {
        GOT_CHAT_INFO_STRUCT info = {};
        info.user = contact.info;
        info.ownNumber = OwnNumber();
        info.mainWindow = Roster().mainWindow;
        info.socket = event->socket;
        info.eventData = event->block.get();
        event->socket = 0;  // parley's from now on: it answers, hands on or closes it
        if (code == EVENT_CHAT_INVITE)
            DC_ShowInvite(&info, event.release());
        else
            DC_ShowFile(&info, event.release());
    } else {
        CloseEventSocket(event->socket);  // not shown: discarded
    }
}

void ShowNextEvent(Contact& contact)
{
    if (contact.events.empty())
        return;
    std::unique_ptr<PendingEvent> event = std::move(contact.events.front());
    contact.events.pop_front();
    // The row shows its status again at once, not at a blink that may never
    // come to it while other contacts blink on.
    if (contact.events.empty() && contact.blinkPhase) {
        contact.blinkPhase = false;
        RepaintList();
    }
    StoreMessages(contact);
    ShowEvent(contact, std::move(event));
}

// The first contact in slot order that the test picks.
template <typename Test>
Contact* FirstContact(Test test)
{
    CriticalSectionGuard guard(Roster().lock);
    const ContactTable& table = Roster().table;
    for (size_t slot = 0; slot < table.slotCount(); ++slot) {
        Contact* contact = table.at(slot);
        if (contact && test(*contact))
            return contact;
    }
    return nullptr;
}

void InvalidateIconSquare(const ContactRow& row)
{
    RosterState& roster = Roster();
    RECT square = {roster.listRect.left, row.top, roster.listRect.left + ICON_SQUARE_WIDTH, row.bottom};
    InvalidateRect(roster.mainWindow, &square, FALSE);
}

// Sets the blink phase of the shown rows: rows with events take `phase`
// (when blinking), rows without lose a phase left over.
void BlinkRows(bool blinking, bool phase)
{
    RosterState& roster = Roster();
    CriticalSectionGuard guard(roster.lock);
    for (const ContactRow& row :
         LayoutRows(roster.table, roster.view, roster.scrollOffset, roster.listRect.top, roster.listRect.bottom)) {
        Contact& contact = *roster.table.at(row.slot);
        if (blinking && !contact.events.empty()) {
            contact.blinkPhase = phase;
            InvalidateIconSquare(row);
        } else if (!blinking && contact.blinkPhase) {
            contact.blinkPhase = false;
            InvalidateIconSquare(row);
        }
    }
}

}  // namespace

void ShowMessageEvent(const USER_INFO_STRUCT& user, uint16_t status, std::unique_ptr<PendingEvent> event)
{
    GOT_MSG_INFO_STRUCT info = {};
    info.event = event.get();
    info.user = user;
    info.userStatus = status;
    info.ownNumber = OwnNumber();
    info.mainWindow = Roster().mainWindow;
    info.eventData = event->block.get();
    DM_Show(&info, event.release());
}

bool QueueEvent(Contact& contact, const char* block, uint32_t length, OwnedSocket socket, Arrival arrival)
{
    auto event = std::make_unique<PendingEvent>(block, length, UtcNow(), 0);
    const uint16_t code = event->header().type;
    const bool live = arrival == Arrival::LIVE;
    const bool answered = live && code == EVENT_MESSAGE && socket;
    if (live)
        StampEventTime(event->block.get(), event->receivedAt);
    // Only chat invitations and file offers are answered later, by parley;
    // no one would ever close the connection of any other event.
    const bool keepsSocket = code == EVENT_CHAT_INVITE || code == EVENT_FILE_OFFER;
    if (keepsSocket && socket)
        event->socket = static_cast<uint32_t>(socket.release());
    contact.events.push_back(std::move(event));
    // On disk before the sender hears that it arrived: a client killed in
    // between must not have taken a message it then loses. A message that
    // could not be stored is given back unanswered, and its sender takes the
    // server road.
    if (arrival != Arrival::RESTORED && !StoreMessages(contact) && answered) {
        contact.events.pop_back();
        return false;
    }
    if (arrival != Arrival::RESTORED)
        PlayEventSound(code);
    if (answered)
        AnswerMessage(socket.get());
    // As it arrived, time included. Restored ones too: the server sends
    // again what a run killed before its acknowledgement had stored.
    Roster().seen.remember(block, length);
    return true;
}

void CloseQueuedSockets(Contact& contact)
{
    for (const std::unique_ptr<PendingEvent>& event : contact.events) {
        CloseEventSocket(event->socket);
        event->socket = 0;
    }
}

// An event from the server comes from the account it names: nuvd puts the
// sender's number in itself. A peer connection can claim any number, so it
// speaks for a contact only from the address the server gave for that
// contact; from anywhere else it is refused without the answer byte, and an
// honest sender takes the server road instead. The flood bounds hold peers
// only: the server limits its senders itself, and what it relays is never
// dropped here.
NUV_EXPORT void DU_NewEvent(char* block, int length, unsigned peerSocket, in_addr sender, bool relayed)
{
    // The peer's connection is roster's from here: closed on every way out
    // that does not keep it.
    OwnedSocket socket(peerSocket != 0 ? static_cast<SOCKET>(peerSocket) : INVALID_SOCKET);
    EventHeader header;
    if (length >= static_cast<int>(sizeof header) && block) {
        std::memcpy(&header, block, sizeof header);
        if (header.type == EVENT_GAME_INFO_REQUEST) {
            AnswerGameInfoRequest(socket.get());
            return;
        }
    }
    // A block whose length disagrees with the bytes given is not trusted.
    if (length < 0 || !ReadEventHeader(block, static_cast<size_t>(length), &header))
        return;
    Contact* contact = FirstContact([&](const Contact& c) { return c.number() == header.sender; });
    const bool known = contact != nullptr;
    if (known && !relayed && !FromKnownAddress(*contact, sender))
        return;
    // The second copy of one already queued, by the other road or sent
    // again. A peer still hears that it arrived: it did.
    if (Roster().seen.isCopy(block, static_cast<size_t>(length))) {
        if (header.type == EVENT_MESSAGE && socket)
            AnswerMessage(socket.get());
        return;
    }
    if (!known)
        contact = AddTemporaryContact(header.sender, sender, relayed);
    if (!contact || (!relayed && contact->events.size() >= MAX_QUEUED_EVENTS))
        return;
    const bool queued = QueueEvent(*contact, block, static_cast<uint32_t>(length), std::move(socket),
                                   known && relayed ? Arrival::RELAYED : Arrival::LIVE);
    if (!known) {
        PingContact(header.sender);
        RequestDetails(header.sender);
        SortAndRepaint();
    }
    if (queued && header.type == EVENT_MESSAGE)
        DU_LogMsg(contact->info, block + sizeof header, length - static_cast<int>(sizeof header), false);
}

NUV_EXPORT bool DU_DoNextEvent(void)
{
    Contact* contact = FirstContact([](const Contact& c) { return !c.events.empty(); });
    if (!contact)
        return false;
    ShowNextEvent(*contact);
    return true;
}

NUV_EXPORT void DU_UserEvent(void)
{
    Contact* contact = FirstContact([](const Contact& c) { return c.hover || c.pressedHover; });
    if (!contact)
        return;
    if (!contact->events.empty())
        ShowNextEvent(*contact);
    else if (contact->status == STATUS_QUAKE2 || contact->status == STATUS_SUBSPACE)
        OpenGameInfoDialog(contact->number());
    else
        DU_RCommand(22);
}

NUV_EXPORT bool DU_EventIcon(bool phase, char* iconName, char* title)
{
    const Contact* chosen;
    {
        CriticalSectionGuard guard(Roster().lock);
        chosen = EarliestPendingContact(Roster().table);
    }
    BlinkRows(chosen != nullptr, phase);
    if (!chosen)
        return false;
    const EventLook& look = LookOfEvent(chosen->events.front()->header().type);
    if (look.title && title)
        std::sprintf(title, look.title, Nickname(chosen->info).c_str());
    if (iconName)
        std::strcpy(iconName, look.icon);
    return true;
}

NUV_EXPORT void DU_KillEvent(void* event)
{
    if (!event)
        return;
    auto* killed = static_cast<PendingEvent*>(event);
    CloseEventSocket(killed->socket);  // any socket still its own
    delete killed;
}
