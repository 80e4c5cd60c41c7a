// The arrival time of a received invitation or offer, as the window layer
// formats it, split at its first space into a date box and a time box.
#pragma once

#include <windows.h>

#include "records.h"

void ShowArrival(HWND window, const EventHeader& header, int dateId, int timeId);
