/*
 * Reads and writes [Patch] Build in .\NUV.ini. installedClientBuild never reports less than
 * Network::kBuild: the text defaults to "0" and strtoul gives 0 for text it cannot read, so a
 * missing entry yields the shipped build.
 */
#include "InstalledBuild.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Network.h"

namespace {
const char* const kSettingsFile = ".\\NUV.ini";
}

uint32_t installedClientBuild()
{
    char text[16];
    GetPrivateProfileStringA("Patch", "Build", "0", text, sizeof text, kSettingsFile);
    return std::max<uint32_t>(uint32_t(Network::kBuild), uint32_t(std::strtoul(text, nullptr, 10)));
}

bool recordInstalledBuild(uint32_t build)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(build));
    return WritePrivateProfileStringA("Patch", "Build", text, kSettingsFile);
}
