// The exchange of the transfer window: the sender announces a file, waits for
// the receiver to be ready, sends its blocks and waits for the file's
// acknowledgement. Stop-and-wait, one block per acknowledgement, unless both
// sides agreed on the windowed exchange, in which the sender keeps a window
// of blocks in flight and the receiver acknowledges byte counts now and then.
#pragma once

#include <windows.h>

#include "records.h"

struct TransferSession;

void StartSending(HWND window, TransferSession& session);
// A peer's message during the transfer, for the side this session is on.
void OnTransferMessage(HWND window, TransferSession& session, const PACKET_DATA& message);
// After each socket notice, once every whole message has been handled: a
// windowed sender fills the window again, a windowed receiver acknowledges
// what it has written.
void AfterSocketEvent(HWND window, TransferSession& session);
// Skip File: the receiver takes the file off its figures first.
void SkipCurrentFile(HWND window, TransferSession& session);
