#include "AsyncSound.h"

#include <windows.h>
#include <mmsystem.h>

void PlaySoundFileAsync(const char* path)
{
    // The sound plays on a thread inside winmm.dll that can outlive the
    // library that asked for it: unloading that library would unload winmm
    // under the running thread. Once a sound was asked for, winmm stays.
    static const bool pinned = [] {
        HMODULE winmm = nullptr;
        return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "winmm.dll", &winmm) != FALSE;
    }();
    (void)pinned;
    // A sound already playing plays to its end: the new one is left out
    // rather than cutting it off (a burst of events rings once, whole).
    PlaySoundA(path, nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC | SND_NOSTOP);
}
