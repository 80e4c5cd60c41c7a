#include "XferSettings.h"

#include <windows.h>

#include "SettingsFile.h"

namespace {
const char SECTION[] = "Xfer";

// Made on each use: the file lives in the directory current at that moment.
SettingsFile Settings()
{
    return SettingsFile("NUV");
}
}  // namespace

std::string ReadXfer(const char* key)
{
    char value[MAX_PATH + 1] = {};
    return Settings().read(SECTION, key, value, sizeof value) ? value : std::string();
}

int ReadXferInt(const char* key)
{
    return Settings().readInt(SECTION, key);
}

void WriteXfer(const char* key, const std::string& value)
{
    Settings().write(SECTION, key, value.c_str());
}

void WriteXferInt(const char* key, long value)
{
    Settings().writeInt(SECTION, key, value);
}

bool WindowedTransfersAllowed()
{
    return ReadXferInt("Window") != 0;
}
