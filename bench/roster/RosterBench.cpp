// Times loading a contact list of 1,000 and of 10,000 contacts (roster.dll's
// start, DU_Init, reads and sorts "list.dat"), one more sort through DU_View and one
// DU_Paint, with the memory the process grew by, against reading the same
// file's bytes in the same round. An empty list gives the fixed cost of
// loading the libraries. Each round is a child process of this program;
// medians of the rounds are printed with the 10,000/1,000 ratios.
// Run by bench/roster.sh under Wine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRow.h"
#include "ContactListMaker.h"
#include "LoadRound.h"

namespace {

// When this is argv[1], main runs a single child round instead of the whole benchmark.
const char MEASURE_FLAG[] = "--measure";
// The child writes this file in its working folder; the parent reads it from that same folder.
const char FIGURES_FILE[] = "figures.txt";
// The order matters: main takes the first summary as the empty list, the second as the small size
// and the third as the large size.
const int SIZES[] = {0, 1000, 10000};

struct Summary {
    int contacts;
    RoundFigures median;
    // The baseline read and the DU_Info calls are left out; this total is what gets compared with
    // readMs.
    double totalMs() const { return median.loadMs + median.viewMs + median.paintMs; }
};

// With an even count it takes the upper middle value; rounds is at least 1, so the vector is never
// empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each field's median is taken on its own, so the result can combine figures from different
// rounds. privateReported holds only when every round reported private bytes.
RoundFigures MedianOf(const std::vector<RoundFigures>& rounds)
{
    // The member pointer selects which field of each round is collected.
    const auto of = [&](double RoundFigures::*field) {
        std::vector<double> values;
        for (const RoundFigures& round : rounds)
            values.push_back(round.*field);
        return Median(values);
    };
    const bool privateReported =
        std::all_of(rounds.begin(), rounds.end(), [](const RoundFigures& r) { return r.privateReported != 0; });
    return {of(&RoundFigures::readMs),    of(&RoundFigures::loadMs),    of(&RoundFigures::viewMs),
            of(&RoundFigures::paintMs),   of(&RoundFigures::statusMs),  of(&RoundFigures::workingSetKb),
            of(&RoundFigures::privateKb), of(&RoundFigures::virtualKb), privateReported};
}

// Runs this program again in the folder to measure one round there.
bool RunChildRound(const std::string& folder, RoundFigures* figures)
{
    // The child is this same executable. The path is quoted so that spaces in it survive
    // CreateProcessA.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self + "\" " + MEASURE_FLAG;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const std::string figuresPath = folder + "\\" + FIGURES_FILE;
    // Deleting the old file first means a child that fails to save cannot leave the last round's
    // figures to be read as its own.
    DeleteFileA(figuresPath.c_str());
    // The folder becomes the child's working directory, which is where list.dat and figures.txt
    // are resolved.
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process))
        return false;
    // Waits with no time limit. The exit code is not checked; success is judged by whether the
    // figures file loads.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return LoadFigures(figuresPath.c_str(), figures);
}

// A fresh list for every round: the library rewrites it, sorted, when it
// is unloaded, and a sorted file would leave the load's sort nothing to do.
bool MeasureSize(int contacts, int rounds, Summary* summary)
{
    // One folder per size, such as "list1000", with a data subfolder. Creation errors, such as the
    // folder already existing, are ignored.
    const std::string folder = "list" + std::to_string(contacts);
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\data").c_str(), nullptr);
    std::vector<RoundFigures> results;
    for (int round = 0; round < rounds; ++round) {
        RoundFigures figures;
        if (!WriteContactList((folder + "\\list.dat").c_str(), contacts) || !RunChildRound(folder, &figures))
            return false;
        results.push_back(figures);
    }
    *summary = {contacts, MedianOf(results)};
    return true;
}

std::string PrivateText(const RoundFigures& m)
{
    // Truncated to whole kilobytes.
    return m.privateReported ? std::to_string(static_cast<long>(m.privateKb)) + " KB" : std::string("not reported");
}

void PrintFixedCost(const Summary& empty)
{
    const RoundFigures& m = empty.median;
    std::printf("empty list.dat: the fixed cost of loading roster.dll and the libraries it links\n");
    std::printf("  load and start (DU_Init)          %9.3f ms\n", m.loadMs);
    std::printf("  load+sort+paint                   %9.3f ms\n", empty.totalMs());
    std::printf("  memory growth: working set %.0f KB, private bytes %s, address space %.0f KB\n", m.workingSetKb,
                PrivateText(m).c_str(), m.virtualKb);
}

void PrintSummary(const Summary& s)
{
    const RoundFigures& m = s.median;
    std::printf("%d contacts (list.dat %d bytes)\n", s.contacts, s.contacts * 604);
    std::printf("  load, read and sort (DU_Init)     %9.3f ms\n", m.loadMs);
    std::printf("  sort (DU_View)                    %9.3f ms\n", m.viewMs);
    std::printf("  paint (DU_Paint)                  %9.3f ms\n", m.paintMs);
    std::printf("  load+sort+paint                   %9.3f ms\n", s.totalMs());
    std::printf("  baseline: read list.dat's bytes   %9.3f ms\n", m.readMs);
    // How many times longer loading, sorting and painting took than reading the same bytes.
    std::printf("  ratio load+sort+paint / baseline  %9.1f\n", s.totalMs() / m.readMs);
    std::printf("  memory growth: working set %.0f KB, private bytes %s, address space %.0f KB\n", m.workingSetKb,
                PrivateText(m).c_str(), m.virtualKb);
    std::printf("  (not in the total) DU_Info for every 10th contact: %.3f ms\n", m.statusMs);
    std::string figure = "load+sort+paint " + std::to_string(s.contacts) + " contacts";
    PrintBenchRow(figure.c_str(), s.totalMs(), "read list.dat", m.readMs, "ms");
}

// Each figure as large/small, and again with the empty list's figure taken
// from both: the fixed cost hides how the work per contact grows.
void PrintRatio(const char* what, double empty, double small, double large)
{
    // Prints "-" when the divisor is zero or negative. Example: empty 5, small 10, large 30 gives
    // "3.00" as is and (30-5)/(10-5) = "5.00" beyond empty.
    const auto ratio = [](double over, double under) {
        char text[32] = "-";
        if (under > 0)
            std::snprintf(text, sizeof text, "%.2f", over / under);
        return std::string(text);
    };
    std::printf("  %-20s %8s %14s\n", what, ratio(large, small).c_str(), ratio(large - empty, small - empty).c_str());
}

void PrintRatios(const Summary& empty, const Summary& small, const Summary& large)
{
    const RoundFigures& e = empty.median;
    const RoundFigures& a = small.median;
    const RoundFigures& b = large.median;
    std::printf("%d/%d ratios (linear would be %.0f)\n", large.contacts, small.contacts,
                static_cast<double>(large.contacts) / small.contacts);
    std::printf("  %-20s %8s %14s\n", "", "as is", "beyond empty");
    PrintRatio("load and sort", e.loadMs, a.loadMs, b.loadMs);
    // Passing 0 as the empty figure makes both columns the same for DU_View and DU_Paint.
    PrintRatio("sort (DU_View)", 0, a.viewMs, b.viewMs);
    PrintRatio("paint", 0, a.paintMs, b.paintMs);
    PrintRatio("load+sort+paint", empty.totalMs(), small.totalMs(), large.totalMs());
    PrintRatio("baseline read", e.readMs, a.readMs, b.readMs);
    PrintRatio("working set growth", e.workingSetKb, a.workingSetKb, b.workingSetKb);
    // Private bytes are compared only when both sizes reported them.
    if (a.privateReported && b.privateReported)
        PrintRatio("private bytes", e.privateKb, a.privateKb, b.privateKb);
    PrintRatio("address space", e.virtualKb, a.virtualKb, b.virtualKb);
    // The growth between the two sizes, divided by the extra contacts. Example: 100 KB at 1,000
    // and 1,000 KB at 10,000 gives 900*1024/9000 ≈ 102 bytes.
    std::printf("  memory per further contact: working set %.0f bytes, address space %.0f bytes\n",
                (b.workingSetKb - a.workingSetKb) * 1024 / (large.contacts - small.contacts),
                (b.virtualKb - a.virtualKb) * 1024 / (large.contacts - small.contacts));
    // The call counts follow GiveStatuses, which calls once per ten contacts: 100 and 1,000 here.
    std::printf("  DU_Info updates    %8.2f  (%d and %d calls, each sorting the list)\n", b.statusMs / a.statusMs,
                small.contacts / 10, large.contacts / 10);
}

// The child's exit code: 1 when the library is missing or the figures cannot be saved. In that
// case the parent finds no figures file.
int MeasureOneRound()
{
    RoundFigures figures;
    if (!MeasureRound(&figures)) {
        std::fprintf(stderr, "roster.dll or its exports not found\n");
        return 1;
    }
    return SaveFigures(FIGURES_FILE, figures) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The flag is checked before argv[1] is read as a round count.
    if (argc > 1 && std::strcmp(argv[1], MEASURE_FLAG) == 0)
        return MeasureOneRound();
    // A count that is missing, zero, negative or not a number falls back: missing gives 5, and the
    // rest give 1 through atoi and max.
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    std::vector<Summary> summaries;
    for (int contacts : SIZES) {
        Summary summary;
        // The first size that fails ends the benchmark, so the summaries indexed below always
        // number three.
        if (!MeasureSize(contacts, rounds, &summary)) {
            std::fprintf(stderr, "the round with %d contacts failed\n", contacts);
            return 1;
        }
        summaries.push_back(summary);
    }
    std::printf("median of %d rounds, each in a fresh process\n", rounds);
    PrintFixedCost(summaries[0]);
    PrintSummary(summaries[1]);
    PrintSummary(summaries[2]);
    PrintRatios(summaries[0], summaries[1], summaries[2]);
    return 0;
}
