// File times and file errors as the file windows show them.
#pragma once

#include <windows.h>

#include <string>

// Local time, "6/13/1998 5:03:31 PM".
std::string FormatFileTime(FILETIME time);

// "NUV Error": the message made from `format` and `path`, a blank line, the
// system's text for the thread's last error.
void ShowFileError(const char* format, const std::string& path);
// The same text, for a box shown later.
std::string FileErrorText(const char* format, const std::string& path);
void ShowFileErrorText(const std::string& text);
