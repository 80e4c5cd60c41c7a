// Dialog 101, "NUV Patcher 1.0": list, connection, download, extraction.
#pragma once

#include <string>

// Where the patcher looks for its servers. The operator sets them in NUV.ini,
// [Patch] Host, Web and WebPort.
struct PatchSettings {
    std::string patchHost = "localhost";
    std::string webHost = "localhost";
    int webPort = 80;
};

void runPatcherDialog(const PatchSettings& settings);
