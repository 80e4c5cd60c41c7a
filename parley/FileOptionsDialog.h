// The modal "(NUV) File XFer Options": what the send-files dialog does when
// it opens.
#pragma once

#include <windows.h>

void ShowFileOptions(HWND owner);
