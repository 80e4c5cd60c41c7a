/*
 * Writes one line to stderr: a local-time stamp, then the formatted message, which vsnprintf cuts
 * to at most 511 characters.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

void LogLine(const char* format, ...)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "[%s] %s\n", stamp, text);
}
