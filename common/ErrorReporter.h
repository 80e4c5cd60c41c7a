// Shows failures to the user and notes internal ones for the debugger. Holds
// no state: any part of a deliverable may make one where it needs it.
#pragma once

#include <cstdio>

// Lets the compiler check every format against its arguments.
#define NUV_PRINTF(formatIndex, firstArgument)                                                                         \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))

class ErrorReporter {
public:
    // "NUV Error": the message, a blank line, the system text of the last error.
    bool errorBox(const char* format, ...) const NUV_PRINTF(2, 3);
    // "NUV Winsock Error" for the current Winsock error.
    bool winsockBox(const char* format, ...) const NUV_PRINTF(2, 3);
    // "NUV Winsock Error" for a code known to the caller, e.g. a failed connect.
    bool winsockBoxCode(int code, const char* format, ...) const NUV_PRINTF(3, 4);
    // "NUV": a plain note. The only one that returns true.
    bool noteBox(const char* format, ...) const NUV_PRINTF(2, 3);
    // One line to the debugger output with the time and the last error.
    bool debugLog(const char* format, ...) const NUV_PRINTF(2, 3);
};
