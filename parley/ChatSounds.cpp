#include "ChatSounds.h"

#include <windows.h>
#include <mmsystem.h>

void PlayBeep()
{
    PlaySoundA(".\\sounds\\beep.wav", nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
}
