// Writes small 24-bit bitmap files for the skin and ad tests: each row one
// colour, so a test can tell which row of which bitmap landed where.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// rows[i] is the colour of row i from the top; every row is `width` wide.
void WriteTestBitmap(const std::string& path, int width, const std::vector<COLORREF>& rows);
