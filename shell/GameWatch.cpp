/*
 * Decides when a launched game is due a check, finds a watched game's window by its class, and for
 * a running Subspace copies two fixed-size blocks out of the game's process into a GAME_INFO
 * record. GameWatchDue and WatchedGameRunning together let a caller notice that the game has
 * closed. RefreshSubspaceData opens the process that owns the window and reads both blocks through
 * ProcessHandle. It overwrites the record only when both reads are complete, then adds the mark to
 * the game window's title.
 */
#include "GameWatch.h"

#include <cstdio>
#include <cstring>

#include "Owned.h"
#include "codes.h"

namespace {

constexpr DWORD kSettleMs = 9999;
constexpr uintptr_t kZoneAddress = 0x4AC948;
constexpr uintptr_t kPlayerAddress = 0x4AC9C8;
constexpr size_t kPlayerBytes = 24;
constexpr size_t kTitleBytes = 100;
constexpr char kMark[] = "[NUV]";

class ProcessHandle {
public:
    explicit ProcessHandle(DWORD id) : handle_(OpenProcess(PROCESS_ALL_ACCESS, FALSE, id)) {}

    explicit operator bool() const { return handle_.valid(); }
    // All or nothing: a partial read must not reach the record.
    bool read(uintptr_t address, void* out, size_t length) const
    {
        SIZE_T got = 0;
        return ReadProcessMemory(handle_.get(), reinterpret_cast<LPCVOID>(address), out, length, &got) && got == length;
    }

private:
    OwnedHandle handle_;
};

void MarkTitle(HWND window)
{
    char title[kTitleBytes] = {};
    GetWindowTextA(window, title, sizeof title);
    // An already marked title is left alone, so calling this on every refresh adds the mark only
    // once.
    if (std::strstr(title, kMark))
        return;
    // There is room for the title, a space, the mark with its terminator and one spare byte, and
    // snprintf cuts the text rather than writing past the buffer.
    char marked[kTitleBytes + sizeof kMark + 1];
    std::snprintf(marked, sizeof marked, "%s %s", title, kMark);
    SetWindowTextA(window, marked);
}

}  // namespace

bool GameWatchDue(unsigned status, DWORD launchTick, DWORD now)
{
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wraparound. For
    // example, a launch at 1000 with now at 11000 gives 10000, which is more than 9999, so the
    // watch starts.
    return (status == STATUS_QUAKE2 || status == STATUS_SUBSPACE) && now - launchTick > kSettleMs;
}

const char* WatchedWindowClass(unsigned status)
{
    switch (status) {
    case STATUS_QUAKE2:
        return "Quake 2";
    case STATUS_SUBSPACE:
        return "SubSpaceClass";
    default:
        return nullptr;
    }
}

bool WatchedGameRunning(unsigned status)
{
    const char* windowClass = WatchedWindowClass(status);
    return windowClass && FindWindowA(windowClass, nullptr) != nullptr;
}

void RefreshSubspaceData(GAME_INFO& record)
{
    HWND window = FindWindowA(WatchedWindowClass(STATUS_SUBSPACE), nullptr);
    if (!window)
        return;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    ProcessHandle process(processId);
    if (!process)
        return;
    char zone[sizeof record.serverName];
    char player[kPlayerBytes];
    // Both reads must succeed before either copy, so the record never holds a new zone next to an
    // old player name.
    if (process.read(kZoneAddress, zone, sizeof zone) && process.read(kPlayerAddress, player, sizeof player)) {
        std::memcpy(record.serverName, zone, sizeof zone);
        std::memcpy(record.gameName, player, sizeof player);
    }
    // The title is marked even when a read failed, as long as the process could be opened.
    MarkTitle(window);
}
