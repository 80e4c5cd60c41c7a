// Sorting the scanner's lists: a header click sorts by that column in the
// column's direction, flips it and stores both in section "Scanner".
#pragma once

#include "SpyWindow.h"

void OnColumnClick(SpyWindow& spy, HWND list, int column);
// Sorts by the stored column and direction, which every column's flag takes.
void SortAsStored(SpyWindow& spy, HWND list);
