// The system's own text for an error code, in the form every NUV report
// uses: "text (EC:code)". Window-free, so the patcher can use it too.
#pragma once

#include <string>

// Empty when the system has no text for the code (or it would not fit).
std::string systemErrorText(unsigned long code);
