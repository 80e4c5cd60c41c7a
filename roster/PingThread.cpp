// The ping thread: once a minute every contact gets a ping datagram; one
// that did not answer the previous ping is marked offline.
#include "PingThread.h"

#include <atomic>
#include <mutex>

#include "ContactRows.h"
#include "MainWindowLink.h"
#include "PingBook.h"
#include "RosterState.h"
#include "codes.h"
#include "conduit.h"
#include "nuv_export.h"
#include "roster.h"

namespace {

enum : DWORD {
    PASS_MS = 60000,
    PING_SPACING_STEPS = 3,
    STEP_MS = 100,
};

enum : int {
    PING_BAR_RIGHT = 30,
    PING_BAR_LEFT_GAP = 5,
    PING_BAR_INSET = 6,
};

// The stop flag and whether a thread runs change together, so that a stop
// asked while no thread runs is not left pending for ever.
struct PingThreadState {
    std::mutex lock;
    bool running = false;
    std::atomic<bool> stop{false};
};

PingThreadState& PingState()
{
    static PingThreadState state;
    return state;
}

bool Stopping()
{
    return PingState().stop.load();
}

// Sleeps in 100 ms steps until `ms` have passed since `start` or a stop.
void WaitSince(DWORD start, DWORD ms)
{
    while (!Stopping() && GetTickCount() - start < ms)
        Sleep(STEP_MS);
}

// The contact at the slot, 0 for an empty slot; false past the end.
bool NumberAt(size_t slot, uint32_t* number)
{
    std::lock_guard<std::mutex> guard(Roster().lock);
    if (slot >= Roster().table.slotCount())
        return false;
    const Contact* contact = Roster().table.at(slot);
    *number = contact ? contact->number() : 0;
    return true;
}

DWORD WINAPI PingThreadBody(void*)
{
    OutputDebugStringA("Ping Thread Started\n");
    bool firstPass = true;
    while (!Stopping()) {
        const DWORD passStart = GetTickCount();
        uint32_t number = 0;
        for (size_t slot = 0; !Stopping() && NumberAt(slot, &number); ++slot) {
            if (number)
                PingContact(number);
            for (DWORD step = 0; !firstPass && step < PING_SPACING_STEPS && !Stopping(); ++step)
                Sleep(STEP_MS);
        }
        WaitSince(passStart, PASS_MS);
        firstPass = false;
    }
    {
        std::lock_guard<std::mutex> guard(PingState().lock);
        PingState().stop = false;
        PingState().running = false;
    }
    OutputDebugStringA("Ping Thread Stopped\n");
    return 0;
}

void InvalidatePingBar(size_t slot)
{
    RosterState& roster = Roster();
    for (const ContactRow& row : LayoutRows(roster.table, roster.view, roster.scrollOffset,
                                            roster.listRect.top, roster.listRect.bottom)) {
        if (row.slot != slot)
            continue;
        RECT bar = {roster.listRect.right - PING_BAR_RIGHT, row.top + PING_BAR_INSET,
                    roster.listRect.right - PING_BAR_LEFT_GAP, row.bottom - PING_BAR_INSET};
        InvalidateRect(roster.mainWindow, &bar, FALSE);
    }
}

} // namespace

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
        std::lock_guard<std::mutex> guard(Roster().lock);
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
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.stop || state.running)
        return;
    HANDLE thread = CreateThread(nullptr, 0, PingThreadBody, nullptr, 0, nullptr);
    if (!thread)
        return;
    state.running = true;
    CloseHandle(thread);
}

NUV_EXPORT void DU_StopPingThread(void)
{
    PingThreadState& state = PingState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.running)
        state.stop = true;
}

// News from the ping listener: `address` is where the datagram came from.
NUV_EXPORT void DU_Info(unsigned long number, in_addr address, unsigned short status, bool answered)
{
    PingNews news;
    {
        std::lock_guard<std::mutex> guard(Roster().lock);
        const int slot = Roster().table.slotOf(number);
        if (slot < 0)
            return;
        news = NotePingNews(*Roster().table.at(slot), address.s_addr, status, answered,
                            GetTickCount());
        if (answered && news != PingNews::IGNORED)
            InvalidatePingBar(static_cast<size_t>(slot));
    }
    if (news == PingNews::STATUS_CHANGED)
        SortAndRepaint();
    else if (news == PingNews::ASK_ADDRESS)
        RequestAddress(static_cast<uint32_t>(number));
}
