// The Comm Log dialog (class "NUVUHist"): one contact's log in three tabs,
// Clear and Delete, and logged messages reopened in the message dialog.
#pragma once

#include <windows.h>

#include <cstdint>

// Modeless and without owner; one more dialog per call.
void OpenCommLogDialog(uint32_t number);
