// Each report carries the time, so that a user's description of a failed
// update can be matched with the patch server's log.
#include "PatchReports.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>

#include "SystemErrorText.h"
#include "winsock_errors.h"

namespace {

std::string clockText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
    return text;
}

}  // namespace

void plainReport(const char* text)
{
    MessageBoxA(GetActiveWindow(), text, "NUVPatch", MB_OK);
}

void systemErrorReport(const std::string& message)
{
    std::string system = systemErrorText(GetLastError());
    std::string text = "[E " + clockText() + "]\t" + message + "\n\t\t" + system + "\n";
    plainReport(text.c_str());
}

void socketErrorReport(const std::string& message)
{
    int code = WSAGetLastError();
    char detail[160];
    std::snprintf(detail, sizeof detail, "\t\t%s (EC:%d)\n", WinsockErrorText(code), code);
    std::string text = "[S " + clockText() + "]\t" + message + "\n" + detail;
    plainReport(text.c_str());
}
