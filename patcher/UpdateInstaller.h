// Checks and installs a received update in the current folder with
// unace.dll, all or nothing.
#pragma once

#include <cstdint>
#include <string>

#include "UpdateSignature.h"

// Reads the downloaded file at `path` and checks its signature, kind and
// build (UpdateSignature.h). When accepted, the file is cut down to the bare
// archive for unace.dll; otherwise it is deleted and `status` says why.
bool acceptDownloadedUpdate(const char* path, const std::string& publicKeyPem, UpdateKind kind, uint32_t installedBuild,
                            SignedUpdate& update, std::string& status);

// Every name is checked and every entry tested before any file is written;
// the files are then unpacked into a staging folder, flushed to the disk,
// and swapped in together, the old ones put back if a swap fails. False
// with the status line to show when nothing (or, on a failed swap, the old
// state) is left in place.
bool installUpdate(const char* archivePath, std::string& status);
