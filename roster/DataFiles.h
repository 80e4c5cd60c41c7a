// The library's files: reads of the front (whole reads are common's
// ReadWholeFile), replacement that never loses the old contents, appends, and
// the per-contact paths in the data folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "BinaryFile.h"

// At most `limit` bytes from the front; empty when the file cannot be opened.
std::string ReadFileFront(const char* path, size_t limit);
// Writes the new contents beside the file, flushes them to the disk and
// only then puts them in its place: a failed or interrupted write leaves the
// old file as it was.
bool ReplaceFileContents(const char* path, const std::string& bytes);
// Appends one record to a file of records. `wholeLength`, when given, says
// how much of the old contents is whole records: anything behind that (a
// record cut short by a process killed while appending) goes first, as
// records appended behind it could never be read. A failed write is cut
// off again. Creates the file when missing; false when it cannot be opened
// or written.
bool AppendRecord(const char* path, const std::string& record, const std::function<uint32_t(BinaryFile&)>& wholeLength);
// True also when there was no such file.
bool DeleteDataFile(const char* path);

// The data folder's files, listed once: loading or unloading a long list
// would otherwise open or delete a message file per contact, though few
// contacts have one.
class DataFolderListing {
public:
    // The files whose names match the pattern, e.g. "*.tmp".
    explicit DataFolderListing(const char* pattern);
    // Whether the file of a data folder path was listed; letter case does
    // not count, as for Windows' own file names.
    bool has(const std::string& path) const;

private:
    std::unordered_set<std::string> names_;
};

// ".\data\<number>.tmp" and ".\data\<number>.clg". The number is the only
// part taken from outside, so the files stay inside the data folder.
std::string MessageFilePath(uint32_t number);
std::string CommLogPath(uint32_t number);
// ".\data\away.msg" for Away (400), ".\data\na.msg" for N/A (500), else null.
const char* AwayTextPath(unsigned status);
