#include "LoadRound.h"

#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "GdiHandles.h"
#include "records.h"

namespace {

// A relative name, so it resolves against the working folder the child was started in.
const char LIST_FILE[] = "list.dat";
// The baseline is the median of these reads, so a single slow read does not set it.
const int BASELINE_READS = 5;
const RECT LIST_RECT = {0, 0, 200, 500};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's vector alone. With an even count it picks the upper
// of the two middle values: of 4 values, index 2. It needs at least one value.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Gives an empty string when the file cannot be opened or the read fails. A short read keeps only
// the bytes actually got.
std::string ReadListBytes()
{
    std::string bytes;
    const OwnedFile file(CreateFileA(LIST_FILE, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return bytes;
    // The buffer is sized to the file first, so one ReadFile can fill it.
    bytes.resize(GetFileSize(file.get(), nullptr));
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr))
        got = 0;
    bytes.resize(got);
    return bytes;
}

// The _EX form carries PrivateUsage. cb must hold its size, and the cast is needed because the API
// is declared for the base struct.
PROCESS_MEMORY_COUNTERS_EX MemoryNow()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters;
}

// The address space in use is the total user-mode virtual space minus what is still available.
ULONGLONG VirtualInUse()
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    return status.ullTotalVirtual - status.ullAvailVirtual;
}

// Converting to double before subtracting lets a shrink come out negative instead of wrapping:
// 2048 then 1024 gives -1.0.
double KbGrowth(ULONGLONG before, ULONGLONG after)
{
    return (static_cast<double>(after) - static_cast<double>(before)) / 1024.0;
}

// Answers the questions the library asks its main window: own status
// online, own number 1, no server connection.
LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 1034)
        return 300;
    if (message == 1035)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateStandInMainWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "RosterBenchMain";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, LIST_RECT.right, LIST_RECT.bottom, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// Each pointer's type must match the export's real signature, because the calls below go through
// it unchecked.
struct RosterExports {
    void (*init)(void*);
    void (*view)(int);
    void (*paint)(void*, RECT);
    void (*info)(unsigned long, in_addr, unsigned short, bool);
};

template <typename Function>
bool Find(HMODULE module, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *function != nullptr;
}

// The && stops at the first missing export, leaving later pointers unset; the result is true only
// when all four were found.
bool FindExports(HMODULE module, RosterExports* exports)
{
    return Find(module, "DU_Init", &exports->init) && Find(module, "DU_View", &exports->view) &&
           Find(module, "DU_Paint", &exports->paint) && Find(module, "DU_Info", &exports->info);
}

// Statuses are not kept in "list.dat": a tenth of the contacts go online in
// the statuses the ping thread would report, so the sort has groups.
void GiveStatuses(const RosterExports& exports, const std::string& list)
{
    static const unsigned short STATUSES[] = {300, 400, 500, 600, 605, 610, 615, 620, 630};
    // Only whole records count; any trailing partial record is ignored.
    const size_t count = list.size() / sizeof(USER_INFO_STRUCT);
    in_addr address;
    // The same address ContactListMaker stores in every record.
    address.s_addr = 0x010200c0;
    for (size_t i = 0; i < count; i += 10) {
        USER_INFO_STRUCT info;
        // Copied out into a local because the string's bytes need not be aligned for the struct.
        std::copy_n(list.data() + i * sizeof info, sizeof info, reinterpret_cast<char*>(&info));
        // The status cycles through the nine values by group of ten: record 0 gets 300, record 80
        // gets 630, and record 90 starts again at 300.
        exports.info(info.userNumber, address, STATUSES[i / 10 % 9], false);
    }
}

}  // namespace

bool MeasureRound(RoundFigures* figures)
{
    std::vector<double> reads;
    std::string list;
    // The last read's bytes stay in list for GiveStatuses.
    for (int i = 0; i < BASELINE_READS; ++i) {
        const Clock::time_point start = Clock::now();
        list = ReadListBytes();
        reads.push_back(MsSince(start));
    }
    figures->readMs = Median(reads);

    HWND mainWindow = CreateStandInMainWindow();
    // The paint lands here, not on screen.
    BackBuffer bitmap;
    // The bitmap is fitted before the memory snapshot, so its own allocation is not counted in the
    // growth.
    bitmap.fit(ScopedDC(nullptr).get(), LIST_RECT.right, LIST_RECT.bottom);
    // Taken after the window and bitmap exist and before LoadLibraryA, so the growth spans load
    // through paint.
    const PROCESS_MEMORY_COUNTERS_EX before = MemoryNow();
    const ULONGLONG virtualBefore = VirtualInUse();

    Clock::time_point start = Clock::now();
    HMODULE roster = LoadLibraryA("roster.dll");
    RosterExports exports;
    // Returns without figures; the caller reports the failure.
    if (!roster || !FindExports(roster, &exports))
        return false;
    exports.init(mainWindow);
    figures->loadMs = MsSince(start);

    start = Clock::now();
    // Statuses are given before DU_View, so the timed sort works on a list with status groups.
    GiveStatuses(exports, list);
    figures->statusMs = MsSince(start);

    start = Clock::now();
    exports.view(2);
    figures->viewMs = MsSince(start);

    start = Clock::now();
    exports.paint(bitmap.dc(), LIST_RECT);
    // Flushes GDI's batched drawing so the paint finishes inside the timed span.
    GdiFlush();
    figures->paintMs = MsSince(start);

    const PROCESS_MEMORY_COUNTERS_EX after = MemoryNow();
    figures->workingSetKb = KbGrowth(before.WorkingSetSize, after.WorkingSetSize);
    figures->privateKb = KbGrowth(before.PrivateUsage, after.PrivateUsage);
    figures->virtualKb = KbGrowth(virtualBefore, VirtualInUse());
    // A zero in both snapshots means the system does not report private bytes at all.
    figures->privateReported = before.PrivateUsage || after.PrivateUsage;
    return true;
}

bool SaveFigures(const char* path, const RoundFigures& figures)
{
    FILE* file = std::fopen(path, "w");
    if (!file)
        return false;
    // The field order here must match the scan in LoadFigures.
    std::fprintf(file, "%.6f %.6f %.6f %.6f %.6f %.3f %.3f %.3f %d\n", figures.readMs, figures.loadMs, figures.viewMs,
                 figures.paintMs, figures.statusMs, figures.workingSetKb, figures.privateKb, figures.virtualKb,
                 figures.privateReported);
    return std::fclose(file) == 0;
}

bool LoadFigures(const char* path, RoundFigures* figures)
{
    FILE* file = std::fopen(path, "r");
    if (!file)
        return false;
    const int got = std::fscanf(file, "%lf %lf %lf %lf %lf %lf %lf %lf %d", &figures->readMs, &figures->loadMs,
                                &figures->viewMs, &figures->paintMs, &figures->statusMs, &figures->workingSetKb,
                                &figures->privateKb, &figures->virtualKb, &figures->privateReported);
    std::fclose(file);
    // True only when all nine fields were parsed.
    return got == 9;
}
