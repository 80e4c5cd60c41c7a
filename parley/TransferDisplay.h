// The transfer window's figures, bars and rate, refreshed after every step.
#pragma once

#include <windows.h>

struct TransferSession;

void RefreshTransferDisplay(HWND window, const TransferSession& session);
