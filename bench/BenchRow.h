// One line per figure for bench/all.py, which collects them from every
// benchmark into one table: tab-separated after the word "BENCH", the figure,
// its value, the baseline measured in the same run, its value, and the unit.
#pragma once

#include <cstdio>

inline void PrintBenchRow(const char* figure, double value, const char* baseline, double baselineValue,
                          const char* unit)
{
    std::printf("BENCH\t%s\t%.6g\t%s\t%.6g\t%s\n", figure, value, baseline, baselineValue, unit);
}
