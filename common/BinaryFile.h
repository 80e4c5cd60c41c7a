// A data file of the libraries: one Win32 file handle, opened for reading and
// writing (or for reading only), shared with other readers and writers, read
// front to back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Owned.h"

class BinaryFile {
public:
    enum class Mode {
        OpenExisting,  // fails when the file is not there
        CreateAlways,  // a new, empty file, replacing any old one
        CreateNew,     // a new, empty file; fails when one is there
        OpenOrCreate,  // keeps an existing file's contents
        ReadExisting,  // reading only, so read-only files and files another
                       // program writes (and keeps from other writers) open too
    };

    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Closes a file already open first.
    bool open(const char* path, Mode mode);
    bool isOpen() const { return handle_.valid(); }
    void close();

    // Bytes read: fewer than asked at the end of the file, 0 on failure.
    DWORD read(void* buffer, DWORD size);
    // True only when every byte was written; a short write fails as a full
    // disk.
    bool write(const void* data, DWORD size);
    // Moves to an offset from the start.
    bool seek(DWORD offset);
    // Ends the file at the current position.
    bool truncate();
    // Puts everything written on the disk; false when that failed.
    bool flush();
    // 0 when no file is open.
    DWORD size() const;

private:
    OwnedFile handle_;
};

// Every byte of a file; false when it cannot be opened.
bool ReadWholeFile(const char* path, std::string* bytes);
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes);
