// What comm log appends tell the windows that show logs.
#pragma once

#include <windows.h>

// The registered "NUVNewEvent" message; with 1060 as first parameter it
// means a log changed.
UINT LogChangedMessage();
