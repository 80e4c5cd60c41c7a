// The chat's sound, played from its file without waiting; a missing file
// stays silent.
#pragma once

void PlayBeep();
