// Sounds played from their files without waiting; a missing file stays
// silent.
#pragma once

void PlaySoundFileAsync(const char* path);
