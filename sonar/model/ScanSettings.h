// The scan settings of section "Spy", fixed for one scan. Window-free: the
// caller reads the raw numbers, -1 standing for an absent key.
#pragma once

struct ScanSettings {
    int replySeconds;       // "pto"
    int requestsPerServer;  // "prq"
    int queryThreads;       // "psc"
};

ScanSettings scanSettingsFrom(int pto, int prq, int psc);

const int kMaxQueryThreads = 50;
