/*
 * Turns byte counts, clock fields and file names into the texts the file windows show, with two
 * size styles chosen by SizeMode.
 */
#include "FileTexts.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {
const uint32_t KB = 1024;

std::string WithThousands(const std::string& digits)
{
    std::string grouped;
    const size_t count = digits.size();
    for (size_t i = 0; i < count; ++i) {
        // A comma goes before each digit whose remaining count is a multiple of three, so
        // "1234567" becomes "1,234,567".
        if (i > 0 && (count - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string PlainSize(uint32_t bytes)
{
    char text[64];
    if (bytes < KB) {
        std::snprintf(text, sizeof text, "%ld bytes", static_cast<long>(bytes));
        return text;
    }
    const double k = bytes / 1024.0;
    // Up to 1024 KB inclusive stays in KB. For example, 1536 bytes gives "1.50KB", 1048576 gives
    // "1024.00KB" and 2097152 gives "2.00MB".
    if (k <= 1024.0)
        std::snprintf(text, sizeof text, "%.2fKB", k);
    else
        std::snprintf(text, sizeof text, "%.2fMB", k / 1024.0);
    return text;
}

std::string ColumnSize(uint32_t bytes)
{
    // Zero reads "0KB" and anything under a kilobyte reads "1KB". Larger sizes are whole KB, so
    // 2560000 bytes gives "2,500KB".
    if (bytes == 0)
        return "0KB";
    if (bytes < KB)
        return "1KB";
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", bytes / 1024.0);
    return WithThousands(digits) + "KB";
}
}  // namespace

std::string FormatSize(uint32_t bytes, SizeMode mode)
{
    return mode == SizeMode::Plain ? PlainSize(bytes) : ColumnSize(bytes);
}

std::string FormatClockTime(int month, int day, int year, int hour, int minute, int second)
{
    // Hour 0 shows as 12 AM, 12 as 12 PM and 17 as 5 PM.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%.2d:%.2d %s", month, day, year, twelve, minute, second,
                  hour < 12 ? "AM" : "PM");
    return text;
}

std::string TypeNameFromExtension(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    // "a.txt" gives "TXT File", while "notes" and "a." give "File".
    if (dot == std::string::npos || dot + 1 == fileName.size())
        return "File";
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension + " File";
}
