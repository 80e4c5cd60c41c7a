/*
 * Wraps one CreateFile handle kept in an OwnedFile, so it is closed on close, on a new open and on
 * destruction. open turns each Mode into an access right and a creation disposition. read, write,
 * seek, truncate, flush and size each check isOpen first, and answer 0 or false on a closed file
 * instead of calling the system. ReadWholeFile opens the file read-only and appends 4096-byte
 * chunks until read gives 0.
 */
#include "BinaryFile.h"

namespace {

// OpenExisting and ReadExisting both end at OPEN_EXISTING; open tells them apart by the access it
// asks for.
DWORD disposition(BinaryFile::Mode mode)
{
    switch (mode) {
    case BinaryFile::Mode::CreateAlways:
        return CREATE_ALWAYS;
    case BinaryFile::Mode::CreateNew:
        return CREATE_NEW;
    case BinaryFile::Mode::OpenOrCreate:
        return OPEN_ALWAYS;
    case BinaryFile::Mode::OpenExisting:
    case BinaryFile::Mode::ReadExisting:
        break;
    }
    return OPEN_EXISTING;
}

template <typename Bytes>
bool readWhole(const char* path, Bytes* bytes)
{
    BinaryFile file;
    if (!file.open(path, BinaryFile::Mode::ReadExisting))
        return false;
    // Cleared only once the file has opened, so a failed call leaves the caller's bytes untouched.
    bytes->clear();
    char buffer[4096];
    while (DWORD got = file.read(buffer, sizeof buffer))
        bytes->insert(bytes->end(), buffer, buffer + got);
    return true;
}

}  // namespace

BinaryFile::~BinaryFile()
{
    close();
}

bool BinaryFile::open(const char* path, Mode mode)
{
    close();
    const DWORD access = mode == Mode::ReadExisting ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Both share flags let other handles read and write the file while this one holds it.
    handle_.reset(CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition(mode),
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return isOpen();
}

void BinaryFile::close()
{
    handle_.reset();
}

DWORD BinaryFile::read(void* buffer, DWORD size)
{
    DWORD got = 0;
    if (!isOpen() || !ReadFile(handle_.get(), buffer, size, &got, nullptr))
        return 0;
    return got;
}

bool BinaryFile::write(const void* data, DWORD size)
{
    DWORD written = 0;
    if (!isOpen() || !WriteFile(handle_.get(), data, size, &written, nullptr))
        return false;
    if (written == size)
        return true;
    // A short write to a disk file: the disk took what room it had left.
    SetLastError(ERROR_DISK_FULL);
    return false;
}

bool BinaryFile::seek(DWORD offset)
{
    LARGE_INTEGER distance;
    // The DWORD offset widens into the 64-bit distance, so any offset below 4 GiB can be reached.
    distance.QuadPart = offset;
    return isOpen() && SetFilePointerEx(handle_.get(), distance, nullptr, FILE_BEGIN);
}

bool BinaryFile::truncate()
{
    return isOpen() && SetEndOfFile(handle_.get());
}

bool BinaryFile::flush()
{
    return isOpen() && FlushFileBuffers(handle_.get());
}

DWORD BinaryFile::size() const
{
    if (!isOpen())
        return 0;
    DWORD size = GetFileSize(handle_.get(), nullptr);
    // With no high half asked for, only the low 32 bits come back; the failure value is answered
    // as 0, the same as a closed file.
    return size == INVALID_FILE_SIZE ? 0 : size;
}

bool ReadWholeFile(const char* path, std::string* bytes)
{
    return readWhole(path, bytes);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes)
{
    return readWhole(path, bytes);
}
