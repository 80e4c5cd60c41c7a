// Times start-up to the first paint: starts a program, then watches for its
// top-level window of the given class to be visible with nothing left to
// paint, which holds from the moment its first WM_PAINT validated the
// window. The same watch times NUV.EXE and the minimal window, in turn, in
// the same Wine, in an order that turns each round; each is then closed and
// waited for, so the next start is a first start again. Run by bench/startup.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BenchClock.h"
#include "BenchRow.h"

namespace {

struct Program {
    const char* name;
    std::string folder;
    std::string exe;
    const char* windowClass;
    std::vector<double> ms;
};

struct Search {
    DWORD process;
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (owner != search->process || lstrcmpiA(name, search->windowClass) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindWindowOf(DWORD process, const char* windowClass)
{
    Search search = {process, windowClass, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Milliseconds.
double Now()
{
    return Microseconds() / 1000.0;
}

// Milliseconds from CreateProcess to the first paint, or a negative value
// when the window did not show within the time allowed.
double TimeOnce(const Program& program)
{
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    std::string command = "\"" + program.folder + "\\" + program.exe + "\"";
    const double start = Now();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, program.folder.c_str(), &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", command.c_str(), GetLastError());
        return -1;
    }
    double painted = -1;
    HWND window = nullptr;
    while (Now() - start < 60000) {
        window = FindWindowOf(process.dwProcessId, program.windowClass);
        if (window && IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE)) {
            painted = Now() - start;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0)
            break;
    }
    if (window)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "%s did not end: terminated\n", program.name);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return painted;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

// Usage: startup_spy ROUNDS NUV_FOLDER MINIMAL_FOLDER
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_spy ROUNDS NUV_FOLDER MINIMAL_FOLDER\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1;
    Program nuv = {"NUV.EXE", argv[2], "NUV.EXE", "NUV1", {}};
    Program minimal = {"minimal window", argv[3], "minimal_window.exe", "NUVBenchMinimal", {}};
    // One start of each first, untimed: Wine's own first start of a
    // library is not what either program costs.
    TimeOnce(minimal);
    TimeOnce(nuv);
    for (int round = 0; round < rounds; ++round) {
        // Turns the order each round, so neither always starts second.
        Program* order[] = {&minimal, &nuv};
        if (round % 2)
            std::swap(order[0], order[1]);
        for (Program* program : order) {
            const double ms = TimeOnce(*program);
            if (ms < 0) {
                std::printf("%s: no painted window\n", program->name);
                return 1;
            }
            program->ms.push_back(ms);
            std::printf("round %d %-15s %8.1f ms\n", round + 1, program->name, ms);
        }
    }
    // Each round starts both programs back to back, so a round's ratio
    // compares two starts that met the same load; the median of those
    // ratios is the figure to judge by on a shared machine.
    std::vector<double> ratios;
    for (size_t i = 0; i < nuv.ms.size() && i < minimal.ms.size(); ++i)
        ratios.push_back(nuv.ms[i] / minimal.ms[i]);
    const double nuvMs = Median(nuv.ms), minimalMs = Median(minimal.ms);
    std::printf("median start to first paint: NUV.EXE %.1f ms, minimal window %.1f ms, ratio %.2f\n", nuvMs, minimalMs,
                nuvMs / minimalMs);
    PrintBenchRow("start to first paint of the main window, median", nuvMs, "minimal Win32 window", minimalMs, "ms");
    std::printf("median of the rounds' ratios: %.2f\n", Median(ratios));
    PrintBenchRow("start to first paint, median of the rounds' ratios", Median(ratios), "minimal Win32 window", 1, "x");
    // On a busy machine the fastest start is the one the others disturbed
    // least: the closest to what the program itself costs.
    const double nuvFastest = *std::min_element(nuv.ms.begin(), nuv.ms.end());
    const double minimalFastest = *std::min_element(minimal.ms.begin(), minimal.ms.end());
    PrintBenchRow("start to first paint of the main window, fastest", nuvFastest, "minimal Win32 window",
                  minimalFastest, "ms");
    return 0;
}
