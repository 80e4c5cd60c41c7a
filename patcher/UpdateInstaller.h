// Unpacks a received archive into the current folder with unace.dll.
#pragma once

// Every entry is tested before any is written: a damaged archive leaves the
// installed files as they were and returns false. Entries refused on their
// own (e.g. a name outside the folder) are reported and the rest installed.
bool installUpdate(const char* archivePath);
