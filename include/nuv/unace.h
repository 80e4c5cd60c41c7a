// unace.dll: the extraction library the patcher loads by name. Five entry
// points, called in this order: open an archive, read entry headers one by
// one, process (test or extract) the entry just read, close. The archives are
// ZIP files with stored or deflated entries.
#pragma once

#include <cstdint>

#ifndef NUV_EXPORT
#define NUV_EXPORT extern "C" __declspec(dllimport)
#endif

enum AceOpenMode : uint32_t { ACE_OPEN_LIST = 0, ACE_OPEN_EXTRACT = 1 };

// What ACEProcessFile does with the entry read last.
enum AceOperation : int { ACE_SKIP = 0, ACE_TEST = 1, ACE_EXTRACT = 2 };

enum AceResult : int {
    ACE_OK = 0,
    ACE_END_ARCHIVE = 10,  // ACEReadHeader: no more entries
    ACE_BAD_ARCHIVE = 11,  // not a readable ZIP archive
    ACE_BAD_DATA = 12,     // the entry does not inflate or fails its CRC
    ACE_BAD_NAME = 13,     // the entry would land outside the destination folder
    ACE_WRITE_FAILED = 14,
    ACE_NO_ENTRY = 15,     // ACEProcessFile before a header was read
    ACE_UNSUPPORTED = 16,  // encrypted entries or other methods than stored/deflated
    ACE_BAD_ARGUMENT = 17,
};

struct ACE_OPEN_ARCHIVE_DATA {
    const char* ArcName;
    uint32_t OpenMode;
    uint32_t OpenResult;  // AceResult, set by ACEOpenArchive
    uint32_t Reserved[4];
};

struct ACE_HEADER_DATA {
    char ArcName[260];
    char FileName[260];  // the entry's name as stored, '/' separated
    uint32_t Flags;      // 1: the entry is a folder
    uint32_t PackSize;
    uint32_t UnpSize;
    uint32_t FileCRC;
    uint32_t FileTime;  // DOS date in the high word, time in the low word
    uint32_t Method;    // 0 stored, 8 deflated
    uint32_t FileAttr;
    uint32_t Reserved[5];
};
static_assert(sizeof(ACE_HEADER_DATA) == 568, "the patcher hands a 568-byte header record");

typedef void* AceHandle;

// Returns 0 and sets OpenResult when the archive cannot be read.
NUV_EXPORT AceHandle ACEOpenArchive(ACE_OPEN_ARCHIVE_DATA* open);
NUV_EXPORT int ACECloseArchive(AceHandle archive);
NUV_EXPORT int ACEReadHeader(AceHandle archive, ACE_HEADER_DATA* header);
// destination is a folder ending in a separator, e.g. ".\\".
NUV_EXPORT int ACEProcessFile(AceHandle archive, int operation, const char* destination);
// ZIP encryption is not supported: always ACE_UNSUPPORTED.
NUV_EXPORT int ACESetPassword(AceHandle archive, const char* password);
