/*
 * Formats file times in local time and builds error boxes that add the system's text for the last
 * error to a formatted message.
 */
#include "FileTimeText.h"

#include <cstdio>

#include "FileTexts.h"
#include "SystemErrorText.h"

std::string FormatFileTime(FILETIME time)
{
    FILETIME local;
    SYSTEMTIME fields;
    // If either conversion fails, the result is an empty string rather than a time.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &fields))
        return std::string();
    return FormatClockTime(fields.wMonth, fields.wDay, fields.wYear, fields.wHour, fields.wMinute, fields.wSecond);
}

std::string FileErrorText(const char* format, const std::string& path)
{
    // The last error is read first, before the formatting calls can replace the thread's last
    // error.
    const DWORD code = GetLastError();
    char message[600];
    std::snprintf(message, sizeof message, format, path.c_str());
    return std::string(message) + "\n\n" + systemErrorText(code);
}

void ShowFileErrorText(const std::string& text)
{
    MessageBoxA(GetActiveWindow(), text.c_str(), "NUV Error", MB_OK);
}

void ShowFileError(const char* format, const std::string& path)
{
    ShowFileErrorText(FileErrorText(format, path));
}
