// One measured round in a fresh process: roster.dll reads "list.dat" only
// when it is attached, so every round is its own process, started in the
// folder that holds the list.
#pragma once

struct RoundFigures {
    double readMs;    // baseline: the bytes of "list.dat" into memory
    double loadMs;    // LoadLibraryA("roster.dll") and DU_Init: reads and sorts the list
    double viewMs;    // DU_View: sorts again
    double paintMs;   // one DU_Paint into a memory bitmap
    double statusMs;  // DU_Info for a tenth of the contacts, untimed otherwise
    // Growth from before the load to after the paint. Some systems report
    // no private bytes at all (0 before and after): privateReported says.
    double workingSetKb;
    double privateKb;
    double virtualKb;  // address space in use
    int privateReported;
};

// Runs the round in the current folder; false when roster.dll or its
// exports are missing.
bool MeasureRound(RoundFigures* figures);

// The round's figures travel from the child to the parent in this file.
bool SaveFigures(const char* path, const RoundFigures& figures);
bool LoadFigures(const char* path, RoundFigures* figures);
