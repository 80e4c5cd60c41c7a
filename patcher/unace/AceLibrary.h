// unace.dll loaded by name with its five entry points. Owns the module
// handle; the entry points are valid while the object lives.
#pragma once

#include <windows.h>

#include "Owned.h"
#include "unace.h"

class AceLibrary {
public:
    // 0 when every entry point was found, otherwise 1 to 5: the first one
    // missing in the order open, close, read header, process, set password
    // (all missing when the library itself does not load).
    int load(const char* name);

    AceHandle (*openArchive)(ACE_OPEN_ARCHIVE_DATA*) = nullptr;
    int (*closeArchive)(AceHandle) = nullptr;
    int (*readHeader)(AceHandle, ACE_HEADER_DATA*) = nullptr;
    int (*processFile)(AceHandle, int, const char*) = nullptr;
    int (*setPassword)(AceHandle, const char*) = nullptr;

private:
    OwnedLibrary module_;
};
