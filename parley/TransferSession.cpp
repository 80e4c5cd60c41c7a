/*
 * Keeps one offer's files as a queue of slots that empty as files are taken or deleted, and sums
 * the queue's counts and sizes. Messages reach the peer through the link, if there is one.
 */
#include "TransferSession.h"

#include <cstring>

#include "FileListView.h"
#include "UserText.h"

// wire() copies the whole WIN32_FIND_DATAA into the wire form, so the two sizes must match.
static_assert(sizeof(WIN32_FIND_DATAA) == FIND_DATA_SIZE, "WIN32_FIND_DATAA travels whole");

FindData FileEntry::wire() const
{
    FindData data;
    std::memcpy(data.bytes, &info, sizeof data.bytes);
    return data;
}

TransferSession::TransferSession() : peer(), current()
{
}

TransferSession::~TransferSession() = default;

std::string TransferSession::nick() const
{
    return NickOf(peer);
}

void TransferSession::send(int type, const void* data, int length) const
{
    // Without a link the message is dropped.
    if (link)
        link->post(type, data, length);
}

void TransferSession::send(int type, const std::string& payload) const
{
    send(type, payload.data(), static_cast<int>(payload.size()));
}

void TransferSession::append(std::unique_ptr<FileEntry> entry)
{
    queue.push_back(std::move(entry));
}

bool TransferSession::isQueued(const std::string& entryFolder, const std::string& name) const
{
    for (const auto& entry : queue)
        if (entry && lstrcmpiA(entry->folder.c_str(), entryFolder.c_str()) == 0 &&
            lstrcmpiA(entry->info.cFileName, name.c_str()) == 0)
            return true;
    return false;
}

DWORD TransferSession::queuedCount() const
{
    DWORD count = 0;
    for (const auto& entry : queue)
        count += entry ? 1 : 0;
    return count;
}

DWORD TransferSession::queuedBytes() const
{
    DWORD bytes = 0;
    for (const auto& entry : queue)
        bytes += entry ? entry->info.nFileSizeLow : 0;
    return bytes;
}

std::unique_ptr<FileEntry> TransferSession::takeNext()
{
    const int slot = nextFilled(0);
    // Moving the entry out empties its slot, so slots [empty, A, B] give A, then B, then null.
    return slot < 0 ? nullptr : std::move(queue[slot]);
}

int TransferSession::nextFilled(size_t from) const
{
    for (size_t slot = from; slot < queue.size(); ++slot)
        if (queue[slot])
            return static_cast<int>(slot);
    return -1;
}
