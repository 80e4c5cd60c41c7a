// Which client build is installed, so that no update can take it back to an
// older one. The patcher knows the build it shipped with; after an update
// it keeps the build installed as [Patch] Build in NUV.ini.
#pragma once

#include <cstdint>

// The newer of the shipped build and the recorded one.
uint32_t installedClientBuild();
bool recordInstalledBuild(uint32_t build);
