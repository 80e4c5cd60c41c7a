#include "TransferSteps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "FileTimeText.h"
#include "FileWire.h"
#include "FinishedDialog.h"
#include "ParleyMessages.h"
#include "ParleyRes.h"
#include "PeerConnection.h"
#include "ReceivedName.h"
#include "SavePlace.h"
#include "TransferDisplay.h"
#include "TransferSession.h"
#include "codes.h"

namespace {

const char TITLE[] = "(NUV) File Xfer";

void ShowLeave(HWND window)
{
    SetDlgItemTextA(window, IDCANCEL, "Leave");
}

// Whatever the peer makes happen, it gets one notice window per transfer;
// later news goes to the status line only.
void Tell(HWND window, TransferSession& session, const std::string& text)
{
    SetDlgItemTextA(window, IDT_XFER_STATUS, text.c_str());
    if (session.noticeShown)
        return;
    session.noticeShown = true;
    ShowNotice(TITLE, text.c_str(), "File");
}

// The file error box, once this socket notice has been handled.
void PostFileError(HWND window, TransferSession& session, const char* format, const std::string& path)
{
    session.pendingError = FileErrorText(format, path);
    PostMessageA(window, WM_PARLEY_SHOW_ERROR, 0, 0);
}

// Nothing more is written, read or acknowledged on this side. A peer that
// broke the offer is also cut off.
// Blocks that passed every check stay on the disk whatever happens next.
bool WriteGathered(TransferSession& session)
{
    if (session.gathered.empty())
        return true;
    const bool written = session.file.write(session.gathered.data(), static_cast<DWORD>(session.gathered.size()));
    session.gathered.clear();
    return written;
}

void StopTransfer(HWND window, TransferSession& session, const std::string& why, bool hangUp)
{
    session.stopped = true;
    WriteGathered(session);
    session.file.close();
    Tell(window, session, why);
    if (hangUp && session.link)
        session.link->close();
}

void BrokenOffer(HWND window, TransferSession& session, const char* what)
{
    char text[300];
    std::snprintf(text, sizeof text, "%s sent %s than you accepted. The transfer is stopped.", session.nick().c_str(),
                  what);
    StopTransfer(window, session, text, true);
}

void BrokenExchange(HWND window, TransferSession& session, const char* what)
{
    char text[300];
    std::snprintf(text, sizeof text, "%s %s. The transfer is stopped.", session.nick().c_str(), what);
    StopTransfer(window, session, text, true);
}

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
        session.allSent = true;
        session.send(PEER_ALL_SENT);
        ShowLeave(window);
        Tell(window, session, "All Files Sent.");
        return;
    }
    ++session.fileNumber;
    session.send(PEER_FILE_HEADER, session.current.bytes, FIND_DATA_SIZE);
}

// Reads and writes of the file in pieces of this size: few system calls per
// megabyte on either side.
const size_t LARGE_PIECE = 256 * 1024;

DWORD ReadAhead(TransferSession& session, char* block, DWORD wanted)
{
    if (!session.windowed)
        return session.file.read(block, wanted);
    if (session.readAhead.size() - session.readAt < wanted) {
        session.readAhead.erase(0, session.readAt);
        session.readAt = 0;
        const size_t kept = session.readAhead.size();
        session.readAhead.resize(kept + LARGE_PIECE);
        const DWORD got = session.file.read(&session.readAhead[kept], static_cast<DWORD>(LARGE_PIECE));
        session.readAhead.resize(kept + got);
    }
    const DWORD got = std::min<DWORD>(wanted, static_cast<DWORD>(session.readAhead.size() - session.readAt));
    std::memcpy(block, session.readAhead.data() + session.readAt, got);
    session.readAt += got;
    return got;
}

// Sends no more of a file than its announced size, so that a file grown
// since it was queued still matches the offer. Returns the bytes sent; fewer
// than a block made it the file's last.
DWORD SendBlock(TransferSession& session)
{
    char block[FILE_BLOCK_SIZE];
    const DWORD size = FindDataSizeLow(session.current);
    const DWORD wanted = std::min<DWORD>(FILE_BLOCK_SIZE, size > session.fileDone ? size - session.fileDone : 0);
    const DWORD got = wanted == 0 ? 0 : ReadAhead(session, block, wanted);
    session.fileDone += got;
    session.allDone += got;
    session.send(got == FILE_BLOCK_SIZE ? PEER_FILE_BLOCK : PEER_FILE_LAST, block, static_cast<int>(got));
    return got;
}

// The windowed sender keeps up to a window of the file in flight, and no
// more waiting in the link than the socket takes soon; the link's writable
// notice and each acknowledgement bring the next blocks. Each batch is one
// send: the larger, the fewer sends, and the fewer read notices on the far
// side.
const size_t MOST_WAITING_IN_LINK = SocketLink::MOST_QUEUED - 64 * 1024;

bool MaySendMore(const TransferSession& session)
{
    return session.file.isOpen() && session.sendWindow.mayRunAhead() && session.link &&
           session.link->queued() < MOST_WAITING_IN_LINK;
}

// The blocks go to the socket in batches, a few large sends instead of one
// per block.
void PumpBlocks(TransferSession& session)
{
    while (MaySendMore(session)) {
        session.link->hold();
        while (MaySendMore(session)) {
            const DWORD got = SendBlock(session);
            session.sendWindow.sentBlock(got, got != FILE_BLOCK_SIZE);
        }
        session.link->letGo();
    }
}

void SendData(TransferSession& session)
{
    if (session.windowed)
        PumpBlocks(session);
    else
        SendBlock(session);
}

void OpenCurrentForReading(HWND window, TransferSession& session)
{
    session.file.close();
    const std::string path = session.folder + FindDataName(session.current);
    if (!session.file.open(path.c_str(), BinaryFile::Mode::ReadExisting)) {
        const DWORD error = GetLastError();
        session.stopped = true;
        // The receiver has created the file and would wait for its data for ever.
        session.send(PEER_FILE_ERROR, BuildErrorPayload(FILE_ERROR_CREATE));
        SetLastError(error);
        PostFileError(window, session, "Could not open file. (%s)", path);
        return;
    }
    session.sendWindow.startFile();
    session.readAhead.clear();
    session.readAt = 0;
    SendData(session);
}

// A windowed receiver's count of the file's bytes written, or an empty
// answer per block from one that answers block by block after all.
void OnBlockAck(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (!session.windowed) {
        SendBlock(session);
        return;
    }
    uint32_t written = 0;
    const bool believable = message.length == 0 ? session.sendWindow.acknowledgeOneBlock(FILE_BLOCK_SIZE)
                                                : ParseBlockAck(message.data, message.length, &written) &&
                                                      session.sendWindow.acknowledge(written);
    if (!believable) {
        BrokenExchange(window, session, "acknowledged data that was never sent");
        return;
    }
    PumpBlocks(session);
}

void OnFileAck(HWND window, TransferSession& session)
{
    if (session.windowed && !session.sendWindow.mayFinishFile()) {
        BrokenExchange(window, session, "acknowledged a file that was not sent whole");
        return;
    }
    SendNextFile(window, session);
    RefreshTransferDisplay(window, session);
}

// The current file leaves the figures: skipped by either side.
void SubtractCurrentFile(TransferSession& session)
{
    const DWORD size = FindDataSizeLow(session.current);
    session.totalBytes -= std::min(size, session.totalBytes);
    session.allDone -= std::min(session.fileDone, session.allDone);
    if (session.fileCount > 0)
        --session.fileCount;
}

void OnRemoteError(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    uint32_t code = 0;
    if (ParseErrorPayload(message.data, message.length, &code) && code == FILE_ERROR_CREATE) {
        session.stopped = true;
        session.file.close();
        Tell(window, session, "The remote user had a file error.\r\n\r\nTransfer aborted.");
    }
}

// The sender's name for the file, kept inside the save folder. Empty when
// nothing safe is left; the user is told either way.
std::string SafeName(HWND window, TransferSession& session)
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
        Tell(window, session, text);
        break;
    case NameVerdict::Refused:
        std::snprintf(text, sizeof text, "%s sent a file name that cannot be saved safely (%s). The file is skipped.",
                      session.nick().c_str(), sent.c_str());
        Tell(window, session, text);
        break;
    }
    return kept;
}

void CreateCurrentFile(HWND window, TransferSession& session)
{
    session.file.close();
    const std::string name = SafeName(window, session);
    if (name.empty()) {
        SkipCurrentFile(window, session);
        return;
    }
    if (!CreateUnreplaced(session.file, session.folder, name, &session.currentPath)) {
        const DWORD error = GetLastError();
        session.stopped = true;
        session.send(PEER_FILE_ERROR, BuildErrorPayload(FILE_ERROR_CREATE));
        SetLastError(error);
        PostFileError(window, session, "Could not create file. (%s)", session.folder + name);
        return;
    }
    if (session.currentPath != session.folder + name) {
        char text[700];
        std::snprintf(text, sizeof text, "%s was already in %s; the new one is saved as %s.", name.c_str(),
                      session.folder.c_str(), session.currentPath.c_str() + session.folder.size());
        Tell(window, session, text);
    }
    session.ackPacing.startFile();
    session.send(PEER_FILE_HEADER);
}

void SendBlockAck(TransferSession& session)
{
    session.ackPacing.acked();
    session.send(PEER_FILE_BLOCK, BuildBlockAck(session.fileDone));
}

// A newly announced file must fit in what is left of the offer.
bool FitsTheOffer(HWND window, TransferSession& session)
{
    const DWORD size = FindDataSizeLow(session.current);
    if (session.announcedCount >= session.offeredCount) {
        BrokenOffer(window, session, "more files");
        return false;
    }
    if (size > session.offeredBytes - session.announcedBytes) {
        BrokenOffer(window, session, "more bytes");
        return false;
    }
    ++session.announcedCount;
    session.announcedBytes += size;
    return true;
}

void OnTransferStart(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    uint32_t total = 0, count = 0;
    if (session.fileNumber != 0 || !ParseStartPayload(message.data, message.length, &total, &count, &session.current))
        return;
    session.totalBytes = total;
    session.fileCount = count;
    session.fileNumber = 1;
    session.stamp = GetTickCount();
    session.fileDone = 0;
    session.allDone = 0;
    if (total > session.offeredBytes || count > session.offeredCount) {
        BrokenOffer(window, session, total > session.offeredBytes ? "more bytes" : "more files");
        return;
    }
    if (FitsTheOffer(window, session))
        CreateCurrentFile(window, session);
    RefreshTransferDisplay(window, session);
}

void OnNextHeader(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (session.fileNumber == 0 || !ParseFindData(message.data, message.length, &session.current))
        return;
    session.fileDone = 0;
    ++session.fileNumber;
    if (FitsTheOffer(window, session))
        CreateCurrentFile(window, session);
    RefreshTransferDisplay(window, session);
}

void WriteFailed(HWND window, TransferSession& session)
{
    const DWORD error = GetLastError();
    session.send(PEER_FILE_ERROR, BuildErrorPayload(FILE_ERROR_CREATE));
    StopTransfer(window, session, "The file could not be written. The transfer is stopped.", false);
    SetLastError(error);
    PostFileError(window, session, "Could not write file. (%s)", session.currentPath);
}

// Every block is written whole before it is acknowledged; a failed write is
// never acknowledged.
void OnBlock(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (!session.file.isOpen()) {
        BrokenOffer(window, session, "data for no file, or more bytes");
        return;
    }
    const DWORD size = FindDataSizeLow(session.current);
    if (message.length > size - std::min(session.fileDone, size)) {
        BrokenOffer(window, session, "more bytes");
        return;
    }
    const bool last = message.type == PEER_FILE_LAST;
    const bool ackDue = session.windowed && !last && session.ackPacing.wrote(message.length);
    bool written = true;
    if (!session.windowed) {
        written = session.file.write(message.data, message.length);
    } else {
        session.gathered.append(message.data, message.length);
        if (last || ackDue || session.gathered.size() >= LARGE_PIECE)
            written = WriteGathered(session);
    }
    if (!written) {
        WriteFailed(window, session);
        return;
    }
    session.fileDone += message.length;
    session.allDone += message.length;
    if (last) {
        session.file.close();
        session.ackPacing.acked();
        session.send(PEER_FILE_LAST);
        RefreshTransferDisplay(window, session);
    } else if (!session.windowed) {
        session.send(PEER_FILE_BLOCK);
    } else if (ackDue) {
        SendBlockAck(session);
    }
}

void OnAllSent(HWND window, TransferSession& session)
{
    if (session.allSent)
        return;
    session.allSent = true;
    session.file.close();
    ShowLeave(window);
    OpenFinishedDialog(session.folder);
}

}  // namespace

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

namespace {

void OnSenderMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    switch (message.type) {
    case PEER_FILE_HEADER:
        OpenCurrentForReading(window, session);
        break;
    case PEER_FILE_BLOCK:
        OnBlockAck(window, session, message);
        break;
    case PEER_FILE_LAST:
        OnFileAck(window, session);
        break;
    case PEER_FILE_SKIP:
        SubtractCurrentFile(session);
        SendNextFile(window, session);
        RefreshTransferDisplay(window, session);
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
        WriteGathered(session);
        session.file.close();
        session.send(PEER_FILE_SKIP);
        break;
    case PEER_ALL_SENT:
        OnAllSent(window, session);
        break;
    default:
        break;
    }
}

}  // namespace

void OnTransferMessage(HWND window, TransferSession& session, const PACKET_DATA& message)
{
    if (session.stopped || session.allSent)
        return;
    if (message.type == PEER_FILE_ERROR)
        OnRemoteError(window, session, message);
    else if (session.receiving())
        OnReceiverMessage(window, session, message);
    else
        OnSenderMessage(window, session, message);
}

void SkipCurrentFile(HWND window, TransferSession& session)
{
    if (session.receiving())
        SubtractCurrentFile(session);
    session.send(PEER_FILE_SKIP);
    RefreshTransferDisplay(window, session);
}

void AfterSocketEvent(HWND window, TransferSession& session)
{
    if (!session.windowed || session.stopped || session.allSent)
        return;
    if (!session.receiving()) {
        PumpBlocks(session);
    } else if (session.ackPacing.pending() && session.file.isOpen()) {
        if (!WriteGathered(session))
            WriteFailed(window, session);
        else
            SendBlockAck(session);
    }
}
