#include "SettingsFile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char missing[] = "NONE";

// A current directory longer than the buffer would leave it unfilled: the
// relative ".\" then still names the same folder.
std::string currentDirectory()
{
    char directory[256];
    DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    if (length == 0 || length >= sizeof directory)
        return ".";
    return directory;
}

}  // namespace

SettingsFile::SettingsFile(const char* baseName) : path_(currentDirectory() + "\\" + baseName + ".ini")
{
}

bool SettingsFile::read(const char* section, const char* key, char* buffer, unsigned long size) const
{
    if (GetPrivateProfileStringA(section, key, missing, buffer, size, path()) == 0)
        return reporter_.errorBox("Cannot read setting from INI file. (%s)", path());
    return lstrcmpiA(buffer, missing) != 0;
}

int SettingsFile::readInt(const char* section, const char* key) const
{
    char text[100];
    if (!read(section, key, text, sizeof text))
        return -1;
    // strtol rather than atol: an out-of-range value is clamped, not undefined.
    return std::strtol(text, nullptr, 10);
}

bool SettingsFile::write(const char* section, const char* key, const char* text) const
{
    if (!WritePrivateProfileStringA(section, key, text, path()))
        return reporter_.errorBox("Cannot save setting to INI file. (%s)", path());
    return true;
}

bool SettingsFile::writeInt(const char* section, const char* key, long value) const
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", value);
    return write(section, key, text);
}
