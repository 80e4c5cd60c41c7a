// The stop-and-wait exchange of the transfer window: the sender announces a
// file, waits for the receiver to be ready, sends one block at a time and
// waits for each acknowledgement.
#pragma once

#include <windows.h>

#include "records.h"

struct TransferSession;

void StartSending(HWND window, TransferSession& session);
void OnSenderMessage(HWND window, TransferSession& session, const PACKET_DATA& message);
void OnReceiverMessage(HWND window, TransferSession& session, const PACKET_DATA& message);
// Skip File: the receiver takes the file off its figures first.
void SkipCurrentFile(HWND window, TransferSession& session);
