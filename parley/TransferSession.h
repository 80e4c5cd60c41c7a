// One file offer, from the dialog that makes or shows it to the transfer
// window that moves the files; owned by whichever window holds it last.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "BinaryFile.h"
#include "BlockWindow.h"
#include "FileWire.h"
#include "SocketLink.h"
#include "records.h"

class FileListView;

struct FileEntry {
    std::string folder;  // ends in a backslash
    std::string typeName;
    WIN32_FIND_DATAA info;

    std::string name() const { return info.cFileName; }
    std::string path() const { return folder + info.cFileName; }
    FindData wire() const;
};

struct TransferSession {
    TransferSession();
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    void* event = nullptr;  // receiver: handed back to the contact list
    USER_INFO_STRUCT peer;
    unsigned long ownNumber = 0;
    HWND mainWindow = nullptr;
    std::unique_ptr<SocketLink> link;
    std::unique_ptr<FileListView> view;
    // Slots in order of adding; a deleted entry leaves an empty slot.
    std::vector<std::unique_ptr<FileEntry>> queue;
    std::string offer;  // the received offer block; its presence makes the receiver
    SOCKET acceptedSocket = 0;
    FindData current;
    DWORD fileDone = 0;
    BinaryFile file;
    DWORD stamp = 0;  // when the list was asked for; during the transfer its start
    DWORD totalBytes = 0;
    DWORD fileCount = 0;
    DWORD fileNumber = 0;  // 1-based during the transfer; next list slot while listing
    DWORD allDone = 0;
    std::string folder;  // receiver: save folder; sender: the current file's

    // What the receiver accepted: the transfer may bring no more files and
    // no more bytes, whatever the sender announces later.
    DWORD offeredBytes = 0;
    DWORD offeredCount = 0;
    DWORD announcedBytes = 0;  // sizes of the files announced so far
    DWORD announcedCount = 0;
    std::string currentPath;  // the file being written or read
    bool stopped = false;     // after an error or a broken offer nothing more moves
    bool allSent = false;
    bool noticeShown = false;  // a peer gets one notice window per transfer
    // Both sides agreed on the windowed exchange (the sender offered it, the
    // receiver took it up); otherwise one block per round trip.
    bool offeredWindow = false;
    bool windowed = false;
    SendWindow sendWindow;
    AckPacing ackPacing;
    // Windowed only: the sender reads the file ahead in large pieces, the
    // receiver gathers blocks and writes them in large pieces, always before
    // it acknowledges them.
    std::string readAhead;
    size_t readAt = 0;
    std::string gathered;
    std::string pendingError;  // shown from a posted message, never inside socket dispatch
    // A modal loop of this window on the stack: a close waits for its end.
    int modalDepth = 0;
    bool closeWanted = false;

    bool receiving() const { return !offer.empty(); }
    std::string nick() const;
    void send(int type, const void* data = nullptr, int length = 0) const;
    void send(int type, const std::string& payload) const;

    void append(std::unique_ptr<FileEntry> entry);
    bool isQueued(const std::string& folder, const std::string& name) const;
    DWORD queuedCount() const;
    DWORD queuedBytes() const;
    // The first entry in queue order, its slot emptied; null when none is left.
    std::unique_ptr<FileEntry> takeNext();
    // The slot at or after `from` holding an entry, or -1.
    int nextFilled(size_t from) const;
    void clearQueue() { queue.clear(); }
};
