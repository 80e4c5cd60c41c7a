// Sounds played from their files without waiting; a missing file stays
// silent, and a sound still playing is not cut off by the next one.
#pragma once

void PlaySoundFileAsync(const char* path);
