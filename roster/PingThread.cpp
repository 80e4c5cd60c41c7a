// The ping thread: once a minute every contact gets a ping datagram; one
// that did not answer the previous ping is marked offline.
#include "PingThread.h"

#include "ContactRows.h"
#include "CriticalSection.h"
#include "MainWindowLink.h"
#include "PingBook.h"
#include "RosterState.h"
#include "RowLook.h"
#include "ThreadJoin.h"
#include "codes.h"
#include "conduit.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

enum : DWORD {
    PASS_MS = 60000,
    PING_SPACING_MS = 300,
};

// A running thread and the event that tells it to stop; each thread has its
// own, so that a new start never clears the stop of one still ending.
struct Pinger {
    OwnedHandle stop;
    OwnedThread thread;  // last: joined before its event goes
};

struct PingThreadState {
    CriticalSection lock;
    Pinger running;
};

// Never destroyed: joining a thread at unload, under the loader lock, would
// hang. DU_Shutdown joins it before that.
PingThreadState& PingState()
{
    static PingThreadState* state = new PingThreadState;
    return *state;
}

// Waits up to `ms` for the stop; true when it came.
bool StopWithin(HANDLE stop, DWORD ms)
{
    return WaitForSingleObject(stop, ms) != WAIT_TIMEOUT;
}

// Waits for the stop until `ms` have passed since `start`; true when it came.
bool StopBefore(HANDLE stop, DWORD start, DWORD ms)
{
    const DWORD passed = GetTickCount() - start;
    return StopWithin(stop, passed < ms ? ms - passed : 0);
}

// The contact at the slot, 0 for an empty slot; false past the end.
bool NumberAt(size_t slot, uint32_t* number)
{
    CriticalSectionGuard guard(Roster().lock);
    if (slot >= Roster().table.slotCount())
        return false;
    const Contact* contact = Roster().table.at(slot);
    *number = contact ? contact->number() : 0;
    return true;
}

// One round of pings; false when a stop came. After the first pass the
// pings are spread out, so that a long list does not leave in one burst.
bool PingEveryContact(HANDLE stop, bool spaced)
{
    uint32_t number = 0;
    for (size_t slot = 0; NumberAt(slot, &number); ++slot) {
        if (number)
            PingContact(number);
        if (StopWithin(stop, spaced ? PING_SPACING_MS : 0))
            return false;
    }
    return true;
}

DWORD WINAPI PingThreadBody(void* stopEvent)
{
    HANDLE stop = stopEvent;
    OutputDebugStringA("Ping Thread Started\n");
    for (bool firstPass = true;; firstPass = false) {
        const DWORD passStart = GetTickCount();
        if (!PingEveryContact(stop, !firstPass) || StopBefore(stop, passStart, PASS_MS))
            break;
    }
    OutputDebugStringA("Ping Thread Stopped\n");
    return 0;
}

void InvalidatePingBar(size_t slot)
{
    RosterState& roster = Roster();
    for (const ContactRow& row :
         LayoutRows(roster.table, roster.view, roster.scrollOffset, roster.listRect.top, roster.listRect.bottom)) {
        if (row.slot != slot)
            continue;
        // The longest bar the row can show: the old one and the new one lie in it.
        const Box longest =
            PingBarBox({roster.listRect.left, row.top, roster.listRect.right, row.bottom}, PING_BAR_FULL);
        RECT bar = {longest.left, longest.top, longest.right, longest.bottom};
        InvalidateRect(roster.mainWindow, &bar, FALSE);
    }
}

}  // namespace

void PingContact(uint32_t number)
{
    // Asked before the send time is noted: the answer may wait for a busy
    // window thread, which is no part of the contact's ping time.
    const unsigned long ownNumber = OwnNumber();
    // The request carries the own status too, so that a contact that missed
    // an announcement learns the truth from the next ping.
    const uint16_t ownStatus = AnnouncedStatus();
    in_addr address;
    bool wentOffline = false;
    {
        CriticalSectionGuard guard(Roster().lock);
        Contact* contact = Roster().table.find(number);
        if (!contact)
            return;
        if (NotePingSent(*contact, GetTickCount()))
            wentOffline = NoteGoneSilent(*contact);
        address.s_addr = contact->info.address;
    }
    if (wentOffline)
        SortAndRepaint();
    DS_Ping(address, ownNumber, PING_REQUEST, ownStatus, number);
}

NUV_EXPORT void DU_StartPingThread(void)
{
    PingThreadState& state = PingState();
    CriticalSectionGuard guard(state.lock);
    if (state.running.thread)
        return;
    OwnedHandle stop(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stop)
        return;
    HANDLE thread = CreateThread(nullptr, 0, PingThreadBody, stop.get(), 0, nullptr);
    if (!thread)
        return;
    state.running.stop = std::move(stop);
    state.running.thread.reset(thread);
}

// Returns once the thread has ended. It may be asking the main window for
// the own number, so the messages it sends are answered meanwhile.
NUV_EXPORT void DU_StopPingThread(void)
{
    PingThreadState& state = PingState();
    Pinger ending;
    {
        CriticalSectionGuard guard(state.lock);
        if (!state.running.thread)
            return;
        ending.stop = std::move(state.running.stop);
        ending.thread = std::move(state.running.thread);
    }
    SetEvent(ending.stop.get());
    JoinAnsweringSentMessages(ending.thread);
}

// News from the ping listener: `address` is where the datagram came from.
NUV_EXPORT void DU_Info(unsigned long number, in_addr address, unsigned short status, bool answered)
{
    PingNews news;
    {
        CriticalSectionGuard guard(Roster().lock);
        const int slot = Roster().table.slotOf(number);
        if (slot < 0)
            return;
        news = NotePingNews(*Roster().table.at(slot), address.s_addr, status, answered, GetTickCount());
        if (answered && news != PingNews::IGNORED)
            InvalidatePingBar(static_cast<size_t>(slot));
    }
    if (news == PingNews::STATUS_CHANGED)
        SortAndRepaint();
    else if (news == PingNews::ASK_ADDRESS)
        RequestAddress(static_cast<uint32_t>(number));
}
