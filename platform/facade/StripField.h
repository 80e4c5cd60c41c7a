// The cleaning behind DW_Strip, apart from the window layer so that the same
// code is fuzzed natively: a fixed-width text field from the network is left
// terminated within its width, with control characters made blanks and
// trailing blanks dropped.
#pragma once

void StripField(char* field, int width);
