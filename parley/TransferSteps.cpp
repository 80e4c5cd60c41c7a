#include "TransferSteps.h"

#include <cstdio>
#include <string>

#include "FileTimeText.h"
#include "FileWire.h"
#include "FinishedDialog.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "ReceivedName.h"
#include "TransferDisplay.h"
#include "TransferSession.h"
#include "codes.h"

namespace {

const char TITLE[] = "(NUV) File Xfer";

void ShowLeave(HWND window) { SetDlgItemTextA(window, IDCANCEL, "Leave"); }

// Takes the next queued file as the current one; false when none is left.
bool TakeNextFile(TransferSession& session)
{
    std::unique_ptr<FileEntry> entry = session.takeNext();
    if (!entry)
        return false;
    session.fileDone = 0;
    session.folder = entry->folder;
    session.current = entry->wire();
    return true;
}

void SendNextFile(HWND window, TransferSession& session)
{
    if (!TakeNextFile(session)) {
        session.send(PEER_ALL_SENT);
        ShowLeave(window);
        ShowNotice(TITLE, "All Files Sent.", "File");
        return;
    }
    ++session.fileNumber;
    session.send(PEER_FILE_HEADER, session.current.bytes, FIND_DATA_SIZE);
}

void SendBlock(HWND window, TransferSession& session)
{
    char block[FILE_BLOCK_SIZE];
    const DWORD got = session.file.read(block, FILE_BLOCK_SIZE);
    session.fileDone += got;
    session.allDone += got;
    session.send(got == FILE_BLOCK_SIZE ? PEER_FILE_BLOCK : PEER_FILE_LAST, block, static_cast<int>(got));
    RefreshTransferDisplay(window, session);
}

void OpenCurrentForReading(HWND window, TransferSession& session)
{
    session.file.close();
    const std::string path = session.folder + FindDataName(session.current);
    if (!session.file.open(path.c_str(), BinaryFile::Mode::OpenExisting)) {
        ShowFileError("Could not open file. (%s)", path);
        return;
    }
    SendBlock(window, session);
}

// The current file leaves the figures: skipped by either side.
void SubtractCurrentFile(TransferSession& session)
{
    session.totalBytes -= FindDataSizeLow(session.current);
    session.allDone -= session.fileDone;
    --session.fileCount;
}

void OnRemoteError(const PACKET_DATA& message)
{
    uint32_t code = 0;
    if (ParseErrorPayload(message.data, message.length, &code) && code == FILE_ERROR_CREATE)
        ShowNotice(TITLE, "The remote user had a file error.\r\n\r\nTransfer aborted.", "File");
}

// The sender's name for the file, kept inside the save folder. Empty when
// nothing safe is left; the user is told either way.
std::string SafeName(const TransferSession& session)
{
    const std::string sent = FindDataName(session.current);
    std::string kept;
    char text[700];
    switch (CleanReceivedName(sent, &kept)) {
    case NameVerdict::Safe:
        break;
    case NameVerdict::Cleaned:
        std::snprintf(text, sizeof text, "%s sent a file name with a folder in it (%s). It is saved as %s in %s.",
                 session.nick().c_str(), sent.c_str(), kept.c_str(), session.folder.c_str());
        ShowNotice(TITLE, text, "File");
        break;
    case NameVerdict::Refused:
        std::snprintf(text, sizeof text, "%s sent a file name that cannot be saved safely (%s). The file is skipped.",
                 session.nick().c_str(), sent.c_str());
        ShowNotice(TITLE, text, "File");
        break;
    }
    return kept;
}

void CreateCurrentFile(HWND window, TransferSession& session)
{
    session.file.close();
    const std::string name = SafeName(session);
    if (name.empty()) {
        SkipCurrentFile(window, session);
        return;
    }
    const std::string path = session.folder + name;
    if (!session.file.open(path.c_str(), BinaryFile::Mode::CreateAlways)) {
        const DWORD error = GetLastError();
        session.send(PEER_FILE_ERROR, BuildErrorPayload(FILE_ERROR_CREATE));
        SetLastError(error);
        ShowFileError("Could not create file. (%s)", path);
        return;
    }
    Sleep(1);
    session.send(PEER_FILE_HEADER);
}

void OnTransferStart(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    uint32_t total = 0, count = 0;
    if (!ParseStartPayload(message.data, message.length, &total, &count, &session.current))
        return;
    session.totalBytes = total;
    session.fileCount = count;
    session.fileNumber = 1;
    session.stamp = GetTickCount();
    session.fileDone = 0;
    session.allDone = 0;
    CreateCurrentFile(window, session);
    RefreshTransferDisplay(window, session);
}

void OnNextHeader(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (!ParseFindData(message.data, message.length, &session.current))
        return;
    session.fileDone = 0;
    ++session.fileNumber;
    CreateCurrentFile(window, session);
    RefreshTransferDisplay(window, session);
}

void OnBlock(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    session.fileDone += message.length;
    session.allDone += message.length;
    session.file.write(message.data, message.length);
    session.send(message.type);
    RefreshTransferDisplay(window, session);
    if (message.type == PEER_FILE_LAST)
        session.file.close();
}

} // namespace

void StartSending(HWND window, TransferSession& session)
{
    const DWORD count = session.queuedCount();
    const DWORD total = session.queuedBytes();
    if (!TakeNextFile(session))
        return;
    session.totalBytes = total;
    session.stamp = GetTickCount();
    session.fileNumber = 1;
    session.allDone = 0;
    session.fileCount = count;
    session.send(PEER_FILE_INFO, BuildStartPayload(total, count, session.current));
    RefreshTransferDisplay(window, session);
}

void OnSenderMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    switch (message.type) {
    case PEER_FILE_HEADER:
        OpenCurrentForReading(window, session);
        break;
    case PEER_FILE_BLOCK:
        SendBlock(window, session);
        break;
    case PEER_FILE_LAST:
        SendNextFile(window, session);
        break;
    case PEER_FILE_SKIP:
        SubtractCurrentFile(session);
        SendNextFile(window, session);
        break;
    case PEER_FILE_ERROR:
        OnRemoteError(message);
        break;
    default:
        break;
    }
}

void OnReceiverMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    switch (message.type) {
    case PEER_FILE_INFO:
        OnTransferStart(window, session, message);
        break;
    case PEER_FILE_HEADER:
        OnNextHeader(window, session, message);
        break;
    case PEER_FILE_BLOCK:
    case PEER_FILE_LAST:
        OnBlock(window, session, message);
        break;
    case PEER_FILE_SKIP:
        SubtractCurrentFile(session);
        session.send(PEER_FILE_SKIP);
        break;
    case PEER_ALL_SENT:
        ShowLeave(window);
        OpenFinishedDialog(session.folder);
        break;
    default:
        break;
    }
}

void SkipCurrentFile(HWND window, TransferSession& session)
{
    if (session.receiving())
        SubtractCurrentFile(session);
    session.send(PEER_FILE_SKIP);
    RefreshTransferDisplay(window, session);
}
