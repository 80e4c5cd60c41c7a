// Dialog 102: the user picks a patch server from "temp.lst".
#pragma once

#include <windows.h>

#include <string>

// IDB_CONNECT or IDCANCEL. `chosenName` gets the selected line, or
// `defaultHost` when nothing is selected.
INT_PTR chooseServer(HWND owner, const std::string& defaultHost, std::string& chosenName);
