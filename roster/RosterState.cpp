// The module-wide state and the main window's answers.
#include "RosterState.h"

#include "ErrorReporter.h"
#include "MainWindowLink.h"
#include "MainWindowMessages.h"
#include "codes.h"
#include "conduit.h"

namespace {

enum : DWORD { SAVE_WARNING_SPACING_MS = 60000 };

const char SAVE_FAILED_TEXT[] = "NUV could not save your contact list or your messages.\n\n"
                                "Check that the disk has room and that NUV's folder can be written to.";
const char SAVE_FAILED_TITLE[] = "NUV Error";

// Blocks until the main window's thread answers. With no main window, every question gets 0.
LRESULT AskMainWindow(UINT message)
{
    HWND window = Roster().mainWindow;
    return window ? SendMessageA(window, message, 0, 0) : 0;
}

// The payload is the number's four bytes as they lie in memory, with no byte-order change.
void SendNumberRequest(SOCKET socket, uint16_t code, uint32_t number)
{
    DS_WPacket(socket, code, reinterpret_cast<const char*>(&number), sizeof number);
}

}  // namespace

RosterState& Roster()
{
    static RosterState state;
    return state;
}

FILETIME_RAW UtcNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return {now.dwLowDateTime, now.dwHighDateTime};
}

unsigned long OwnNumber()
{
    return static_cast<unsigned long>(AskMainWindow(WM_NUV_GET_OWN_NUMBER));
}

unsigned OwnStatus()
{
    return static_cast<unsigned>(AskMainWindow(WM_NUV_GET_STATUS));
}

// Gives 0 unless the own status counts as connected and fits in 16 bits, so a ping carries either
// a connected status or 0.
uint16_t AnnouncedStatus()
{
    const unsigned status = OwnStatus();
    return IsConnectedStatus(status) && status <= UINT16_MAX ? static_cast<uint16_t>(status) : 0;
}

SOCKET ServerSocket()
{
    return static_cast<SOCKET>(AskMainWindow(WM_NUV_GET_SERVER_SOCKET));
}

const GAME_INFO* OwnGame()
{
    return reinterpret_cast<const GAME_INFO*>(AskMainWindow(WM_NUV_GET_OWN_GAME));
}

void RepaintList()
{
    RosterState& roster = Roster();
    if (roster.mainWindow)
        InvalidateRect(roster.mainWindow, &roster.listRect, FALSE);
}

// Every failure is logged, but the box is shown at most once a minute. Unsigned tick subtraction
// keeps that spacing right across the tick counter's wrap. The box is posted, not sent, so the
// saving thread does not wait for it, and the texts are static arrays whose pointers outlive this
// call.
void ReportFailedSave(const char* path)
{
    ErrorReporter().debugLog("Could not save %s", path);
    static bool warned = false;
    static DWORD warnedAt = 0;
    const DWORD now = GetTickCount();
    HWND window = Roster().mainWindow;
    if (!window || (warned && now - warnedAt < SAVE_WARNING_SPACING_MS))
        return;
    warned = true;
    warnedAt = now;
    PostMessageA(window, WM_NUV_SHOW_BOX, reinterpret_cast<WPARAM>(SAVE_FAILED_TEXT),
                 reinterpret_cast<LPARAM>(SAVE_FAILED_TITLE));
}

// The lock is released before repainting, because the table lock is never held while talking to
// the window.
void SortAndRepaint()
{
    {
        CriticalSectionGuard guard(Roster().lock);
        Roster().table.sort();
    }
    RepaintList();
}

// Both requests go out only when the main window reports a server socket other than 0.
void RequestDetails(uint32_t number)
{
    const SOCKET socket = ServerSocket();
    if (!socket)
        return;
    SendNumberRequest(socket, SERVER_USER_INFO_REQUEST, number);
    SendNumberRequest(socket, SERVER_ADDRESS_REQUEST, number);
}

void RequestAddress(uint32_t number)
{
    const SOCKET socket = ServerSocket();
    if (socket)
        SendNumberRequest(socket, SERVER_ADDRESS_REQUEST, number);
}
