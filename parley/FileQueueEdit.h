// Editing the send-files dialog's queue: adding paths (from the Add dialog
// or a list file), deleting the selected files, and the totals shown in
// both offer dialogs.
#pragma once

#include <windows.h>

#include <string>

struct TransferSession;

// A queued or missing file is skipped without a word.
void AddQueuePath(TransferSession& session, const std::string& path);
// The Add button: the multi-select open dialog, then every chosen file.
void AddFromOpenDialog(HWND dialog, TransferSession& session);
void DeleteSelectedFiles(HWND dialog, TransferSession& session);
void RemoveAllFiles(TransferSession& session);
// Count and size of the queue into 1021 and 1024.
void ShowQueueTotals(HWND dialog, const TransferSession& session);
// The offer's own figures (receiver before the list arrives).
void ShowTotals(HWND dialog, unsigned long bytes, unsigned long files);
