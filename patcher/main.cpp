// NUVPatch.exe: brings the client up to date, then starts it again. Whatever
// happens, the downloaded archives do not outlive the patcher. It loads none
// of the client's DLLs, so that an update may replace every one of them.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include "PatcherDialog.h"
#include <cstdlib>
#include <string>

namespace {

const char* const kSettingsFile = ".\\NUV.ini";

// A missing key reads as "NONE" and counts as absent, as in the client.
bool readSetting(const char* key, std::string& value)
{
    char text[150];
    GetPrivateProfileStringA("Patch", key, "NONE", text, sizeof text, kSettingsFile);
    if (!text[0] || lstrcmpiA(text, "NONE") == 0)
        return false;
    value = text;
    return true;
}

PatchSettings readSettings()
{
    PatchSettings settings;
    readSetting("Host", settings.patchHost);
    readSetting("Web", settings.webHost);
    std::string port;
    if (readSetting("WebPort", port) && std::atoi(port.c_str()) > 0 && std::atoi(port.c_str()) < 65536)
        settings.webPort = std::atoi(port.c_str());
    return settings;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    InitCommonControls();
    runPatcherDialog(readSettings());
    WSACleanup();
    for (const char* leftover : {"NUVPatch.ini", "update.tmp", "Patch.tmp"})
        DeleteFileA(leftover);
    return 0;
}
