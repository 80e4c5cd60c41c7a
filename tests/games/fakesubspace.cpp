// Stands in for Subspace: holds a zone text and a player name where the
// supported build keeps them, and shows a "SubSpaceClass" window.
// The texts come as "zone|player", on the command line or, when started
// without arguments as the client does, in "subspace-texts.txt".
#include <cstring>
#include <string>

#include "GameWindow.h"

namespace {

char* const kZone = reinterpret_cast<char*>(0x4AC948);
char* const kPlayer = reinterpret_cast<char*>(0x4AC9C8);

// Wide enough that, with the image at its usual base and small code, the
// two addresses fall inside it; checked at start.
char g_memory[0xC0000];

bool HoldsAddresses()
{
    return g_memory <= kZone && kPlayer + 24 <= g_memory + sizeof g_memory;
}

bool PlaceTexts(const std::string& arguments)
{
    if (!HoldsAddresses())
        return false;
    const size_t bar = arguments.find('|');
    if (bar == std::string::npos)
        return false;
    std::strncpy(kZone, arguments.substr(0, bar).c_str(), 99);
    std::strncpy(kPlayer, arguments.substr(bar + 1).c_str(), 23);
    return true;
}

std::string Texts(const char* arguments)
{
    if (*arguments)
        return arguments;
    // Plain Win32: the C++ streams would grow the image past the addresses.
    char line[128] = {};
    HANDLE file = CreateFileA("subspace-texts.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, line, sizeof line - 1, &got, nullptr);
        CloseHandle(file);
    }
    return std::string(line, std::strcspn(line, "\r\n"));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int)
{
    if (!PlaceTexts(Texts(arguments)))
        return 1;
    return RunGameWindow(instance, "SubSpaceClass", "Subspace");
}
