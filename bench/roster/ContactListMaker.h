// Writes a "list.dat" of distinct contacts with varied nicknames, in no
// particular order, so that loading has sorting to do.
#pragma once

// False when the file could not be written whole.
bool WriteContactList(const char* path, int count);
