/*
 * Plays the chat's beep from a path relative to the current folder, without waiting for it to
 * finish.
 */
#include "ChatSounds.h"

#include "AsyncSound.h"

void PlayBeep()
{
    PlaySoundFileAsync(".\\sounds\\beep.wav");
}
