/*
 * Formats printf-style messages into at most 999 characters and either shows them in a message box
 * owned by the active window or writes them, with the time, to the debugger output. Each public
 * member captures its va_list and forwards it to one helper in the unnamed namespace. The return
 * values are fixed, so a caller can return the call directly from a failing or succeeding path.
 */
#include "ErrorReporter.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "SystemErrorText.h"
#include "winsock_errors.h"

namespace {

// The most of a caller's message that a report carries.
const size_t messageSpace = 1000;

std::string formatted(const char* format, va_list args)
{
    // vsnprintf truncates longer text and always terminates it; a negative result, an encoding
    // failure, leaves an empty message.
    char text[messageSpace];
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';
    return text;
}

void showBox(const std::string& text, const char* title, UINT icon)
{
    MessageBoxA(GetActiveWindow(), text.c_str(), title, MB_OK | icon);
}

// The members below only pass their arguments on to these. A last error is
// taken before the formatting, which may change it.

void showErrorBox(const char* format, va_list args)
{
    const DWORD lastError = GetLastError();
    showBox(formatted(format, args) + "\n\n" + systemErrorText(lastError), "NUV Error", MB_ICONERROR);
}

void showWinsockBox(int code, const char* format, va_list args)
{
    std::string message = formatted(format, args);
    // A zero code falls back to the thread's current Winsock error; a code without text gives
    // null, shown as nothing.
    const char* socketText = WinsockErrorText(code ? code : WSAGetLastError());
    char tail[32];
    std::snprintf(tail, sizeof tail, " (EC: %d)", code);
    showBox(message + "\n\n" + (socketText ? socketText : "") + tail, "NUV Winsock Error", MB_ICONERROR);
}

void showNoteBox(const char* format, va_list args)
{
    showBox(formatted(format, args), "NUV", MB_ICONINFORMATION);
}

void writeDebugLine(const char* format, va_list args)
{
    const DWORD lastError = GetLastError();
    std::string message = formatted(format, args);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char time[16];
    // Two digits for each field fit the 16-byte buffer, for example 09:05:03.
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    std::string line = std::string("[") + time + "] " + message + " - [" + systemErrorText(lastError) + "]\n";
    OutputDebugStringA(line.c_str());
}

}  // namespace

bool ErrorReporter::errorBox(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    showErrorBox(format, args);
    va_end(args);
    // Always false, so return reporter_.errorBox(...) reports and fails in one statement, as
    // SettingsFile does.
    return false;
}

bool ErrorReporter::winsockBox(const char* format, ...) const
{
    // Read before va_start or anything else in this call can change it.
    int code = WSAGetLastError();
    va_list args;
    va_start(args, format);
    showWinsockBox(code, format, args);
    va_end(args);
    return false;
}

bool ErrorReporter::winsockBoxCode(int code, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    showWinsockBox(code, format, args);
    va_end(args);
    return false;
}

bool ErrorReporter::noteBox(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    showNoteBox(format, args);
    va_end(args);
    return true;
}

bool ErrorReporter::debugLog(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    writeDebugLine(format, args);
    va_end(args);
    return false;
}
