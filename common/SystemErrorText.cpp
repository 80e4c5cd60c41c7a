#include "SystemErrorText.h"

#include <windows.h>

#include <cstdio>

namespace {
// Room for the text; the rest of the 512 bytes takes " (EC:%ld)".
const DWORD textSpace = 512 - 14;
}  // namespace

std::string systemErrorText(unsigned long code)
{
    char text[textSpace];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    if (length == 0)
        return std::string();
    // The system ends its texts with a line break; ours follows on the same line.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
        --length;
    char result[512];
    std::snprintf(result, sizeof result, "%.*s (EC:%ld)", static_cast<int>(length), text, static_cast<long>(code));
    return result;
}
