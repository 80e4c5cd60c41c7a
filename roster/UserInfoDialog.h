// A contact's public details in a modeless window of class "NUVUInfo",
// refreshed from the server on request.
#pragma once

#include <windows.h>

#include <cstdint>

void OpenUserInfoDialog(uint32_t number);
