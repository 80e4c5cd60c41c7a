// The scan engine: one coordinating thread reads the server list and feeds a
// pool of query threads. They talk only through thread messages and through
// messages sent to the scanner window (ScanMessages.h).
#pragma once

#include "ScanState.h"

// "pto", "prq" and "psc" of section "Spy", read afresh for each scan.
ScanSettings LoadScanSettings();
// Starts the coordinating thread with state.settings, already read by the
// window thread. False when no thread could be started.
bool StartScan(HWND window, ScanState& state);
// Window thread: sets the stop flag and has the coordinator tell every query
// thread to finish.
void RequestStop(ScanState& state);
// Window thread: stops a running scan and returns once none of its threads
// runs any more; for a window going away while the program ends.
void StopScanAndWait(ScanState& state);

extern const char kServerListFile[];
