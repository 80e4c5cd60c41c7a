// Where a received file is written: a new file directly inside the save
// folder, as the system resolves the path, never one that was there before.
#pragma once

#include <string>

#include "BinaryFile.h"

// True when `path`, resolved as the system would open it, names an entry
// directly inside `folder` (resolved too), compared without regard to case.
bool LiesDirectlyIn(const std::string& folder, const std::string& path);

// Creates `name` in `folder` (ending in a backslash), or "name (2)" and on
// when a file of that name is there: an existing file is never opened. The
// path created goes to *created. False, with the system's last error set,
// when no new file could be made inside the folder, or a folder has the name
// (access denied, as the system answers for opening a folder as a file).
bool CreateUnreplaced(BinaryFile& file, const std::string& folder, const std::string& name, std::string* created);
