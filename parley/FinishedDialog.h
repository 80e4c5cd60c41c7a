// "(NUV) File Transfer Finished": shown to the receiver when every file has
// arrived, with a way to open the folder that holds them.
#pragma once

#include <windows.h>

#include <string>

void OpenFinishedDialog(const std::string& saveFolder);
