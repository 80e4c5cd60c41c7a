// Runs the scan engine over q2serv.txt in the current folder once for each
// thread count given, with one request and one second per server, and prints
// the time of each scan and the peak memory of the process.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

#include "ScanEngine.h"
#include "ScanMessages.h"
#include "ServerQuery.h"

namespace {

// One per scan: the state handed to StartScan and the tallies the window procedure adds up.
struct BenchWindow {
    ScanState state;
    int answered = 0;
    int timedOut = 0;
};

// A window procedure gets no context pointer, so this points at the scan in progress and is reset
// before each StartScan.
BenchWindow* g_bench = nullptr;

LRESULT CALLBACK benchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case SCAN_STOP_PENDING:
        return 0;
    case SCAN_QUERY_DONE: {
        // wParam carries the finished query. It is deleted here after its row is built, and the
        // row decides which counter grows.
        ServerQuery* query = reinterpret_cast<ServerQuery*>(wParam);
        ServerRow row = buildServerRow(query->outcome());
        delete query;
        ++(row.answered() ? g_bench->answered : g_bench->timedOut);
        return 0;
    }
    case SCAN_ENDED:
        // Ends this thread count's message loop: GetMessageA then returns 0.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = benchWindowProc;
    windowClass.lpszClassName = "ScanBench";
    RegisterClassA(&windowClass);
    // A message-only window, never shown, that only receives the scan's messages.
    HWND window = CreateWindowA("ScanBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    for (int i = 1; i < argc; ++i) {
        BenchWindow bench;
        g_bench = &bench;
        // The thread count comes from the argument through atoi, so a non-numeric argument gives
        // 0.
        bench.state.settings = scanSettingsFrom(1, 1, atoi(argv[i]));
        DWORD start = GetTickCount();
        if (!StartScan(window, bench.state))
            return 1;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        printf("scanner psc=%d answered=%d timedout=%d seconds=%.2f\n", bench.state.settings.queryThreads,
               bench.answered, bench.timedOut, (GetTickCount() - start) / 1000.0);
    }
    // The peak covers the whole process across all the scans, so it is printed once at the end.
    PROCESS_MEMORY_COUNTERS memory = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    printf("scanner peak working set %lu KiB\n", static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024));
    return 0;
}
