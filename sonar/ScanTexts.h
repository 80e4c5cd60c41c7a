// The texts of the scanner's lists, given when a list asks, and the red of
// servers that did not answer.
#pragma once

#include "SpyWindow.h"

void FillItemText(SpyWindow& spy, NMLVDISPINFOA* info);
LRESULT ColourServerRow(SpyWindow& spy, NMLVCUSTOMDRAW* draw);
