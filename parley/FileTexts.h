// How sizes, file times and type names are written in the file windows.
// No windows here, so the rules are checked natively as well.
#pragma once

#include <cstdint>
#include <string>

enum class SizeMode {
    Plain,   // totals and transfer figures: "1.50KB"
    Column,  // the Size column: whole KB with thousands commas
};

std::string FormatSize(uint32_t bytes, SizeMode mode);

// "6/13/1998 5:03:31 PM" from local time fields.
std::string FormatClockTime(int month, int day, int year, int hour, int minute, int second);

// A type name for a file the system knows nothing about: the extension in
// upper case and " File", or "File" without an extension.
std::string TypeNameFromExtension(const std::string& fileName);
