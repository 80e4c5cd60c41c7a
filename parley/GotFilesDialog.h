// "(NUV) Files From": an offer received, where to save it, its list on
// request, and the answer.
#pragma once

#include <windows.h>

#include "client_records.h"

void OpenGotFilesDialog(const GOT_CHAT_INFO_STRUCT& info, void* event);
