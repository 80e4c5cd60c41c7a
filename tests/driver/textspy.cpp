// textspy.dll: the message hooks that nuvctl sets on one thread of a
// program under test.
// - StatusTextHook: every text that thread gives a status bar is appended to
//   "statustexts.log" in the program's current folder, as "part<TAB>text" on
//   a line: some texts stand for a moment only, too short to be read from
//   outside.
// - SettleHook: tells nuvctl when the thread has handled every message
//   posted to it before a marker and painted what they left to paint.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

namespace {

bool IsStatusBar(HWND window)
{
    char name[32];
    return GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, STATUSCLASSNAMEA) == 0;
}

void Record(const CWPSTRUCT& call)
{
    if (call.message != SB_SETTEXTA || (call.wParam & SBT_OWNERDRAW) || !call.lParam || !IsStatusBar(call.hwnd))
        return;
    if (FILE* log = std::fopen("statustexts.log", "ab")) {
        std::fprintf(log, "%d\t%s\n", static_cast<int>(call.wParam & 0xFF), reinterpret_cast<const char*>(call.lParam));
        std::fclose(log);
    }
}

// The marker nuvctl posts; its wParam numbers the event to set once settled.
UINT SettleMarker()
{
    static const UINT marker = RegisterWindowMessageW(L"nuvctl-settle");
    return marker;
}

// Thread timers set for markers taken, each with the number of its event.
struct PendingSettle {
    volatile LONG timer;
    DWORD thread;
    DWORD number;
};
PendingSettle g_pending[32];

// The marker has been taken, so everything posted before it has been handled
// (a message loop dispatches one message before it takes the next). What
// those messages made invalid is painted before the thread gets a timer
// message: a timer now says when that is done too.
void MarkerTaken(MSG& msg)
{
    const UINT_PTR timer = SetTimer(nullptr, 0, 0, nullptr);
    for (PendingSettle& pending : g_pending) {
        if (timer && InterlockedCompareExchange(&pending.timer, (LONG)timer, 0) == 0) {
            pending.thread = GetCurrentThreadId();
            pending.number = (DWORD)msg.wParam;
            break;
        }
    }
    msg.message = WM_NULL;
}

void TimerTaken(MSG& msg)
{
    for (PendingSettle& pending : g_pending) {
        if (pending.timer && (UINT_PTR)pending.timer == msg.wParam && pending.thread == GetCurrentThreadId()) {
            KillTimer(nullptr, msg.wParam);
            wchar_t name[64];
            wsprintfW(name, L"nuvctl-settled-%lu", pending.number);
            if (HANDLE settled = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
                SetEvent(settled);
                CloseHandle(settled);
            }
            InterlockedExchange(&pending.timer, 0);
            msg.message = WM_NULL;
            return;
        }
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SettleHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG& msg = *reinterpret_cast<MSG*>(lParam);
        if (msg.message == SettleMarker())
            MarkerTaken(msg);
        else if (msg.message == WM_TIMER && !msg.hwnd && !msg.lParam)
            TimerTaken(msg);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK StatusTextHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
        Record(*reinterpret_cast<const CWPSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
