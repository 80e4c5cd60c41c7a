// Saving the send-files dialog's queue to a list file and loading one back,
// with the file dialogs and the choice between adding and overwriting.
#pragma once

#include <windows.h>

#include <string>

struct TransferSession;

void SaveFileList(HWND dialog, TransferSession& session);
// Without asking, the last list saved or loaded is taken.
void LoadFileList(HWND dialog, TransferSession& session, bool ask);

// The work behind the dialogs, for a path already chosen.
void SaveFileListTo(HWND dialog, TransferSession& session, const std::string& path);
void LoadFileListFrom(HWND dialog, TransferSession& session, const std::string& path);
