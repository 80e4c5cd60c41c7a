/*
 * Reads, replaces and appends the library's files, most of them under the .\data folder, and
 * builds the per-contact paths. A replacement is written to a sibling ".new" file and flushed,
 * then moved over the target with write-through; if either step fails, that file is deleted.
 * DataFolderListing lists the folder once, so has() answers by lower-cased name without going back
 * to the disk.
 */
#include "DataFiles.h"

#include <windows.h>

#include <cstdio>

#include "BinaryFile.h"
#include "Owned.h"
#include "codes.h"

namespace {

const char DATA_FOLDER[] = ".\\data";

// The data folder of a fresh install may not exist yet.
void EnsureDataFolder(const char* path)
{
    // Compares the front of the path with ".\data" (its size less the terminating zero), so
    // "list.dat" in the working folder creates nothing; when the folder already exists, the create
    // call just fails.
    if (std::string(path).compare(0, sizeof DATA_FOLDER - 1, DATA_FOLDER) == 0)
        CreateDirectoryA(DATA_FOLDER, nullptr);
}

std::string LowerCaseName(const std::string& path)
{
    // With no backslash, npos + 1 wraps to 0 and the whole path is kept; for example
    // ".\data\12.TMP" gives "12.tmp".
    std::string name = path.substr(path.find_last_of('\\') + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// On the disk before it replaces anything: otherwise a crash of the machine
// soon after the move could leave an empty file in the old one's place.
bool WriteNewFile(const char* path, const std::string& bytes)
{
    BinaryFile file;
    return file.open(path, BinaryFile::Mode::CreateAlways) &&
           file.write(bytes.data(), static_cast<DWORD>(bytes.size())) && file.flush();
}

}  // namespace

std::string ReadFileFront(const char* path, size_t limit)
{
    BinaryFile file;
    std::string bytes(limit, '\0');
    if (!file.open(path, BinaryFile::Mode::ReadExisting))
        return {};
    size_t got = 0;
    while (got < limit) {
        // Reads until the limit or a zero-byte read, so a file shorter than the limit comes back
        // at its own length.
        const DWORD step = file.read(&bytes[got], static_cast<DWORD>(limit - got));
        if (!step)
            break;
        got += step;
    }
    bytes.resize(got);
    return bytes;
}

bool ReplaceFileContents(const char* path, const std::string& bytes)
{
    EnsureDataFolder(path);
    const std::string fresh = std::string(path) + ".new";
    if (!WriteNewFile(fresh.c_str(), bytes)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    if (!MoveFileExA(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    return true;
}

bool AppendRecord(const char* path, const std::string& record, const std::function<uint32_t(BinaryFile&)>& wholeLength)
{
    EnsureDataFolder(path);
    BinaryFile file;
    if (!file.open(path, BinaryFile::Mode::OpenOrCreate))
        return false;
    DWORD end = file.size();
    if (wholeLength) {
        const DWORD whole = wholeLength(file);
        // Only a tail behind the whole records is cut; if the seek or the truncate fails, end
        // keeps the old size.
        if (whole < end && file.seek(whole) && file.truncate())
            end = whole;
    }
    if (!file.seek(end))
        return false;
    if (file.write(record.data(), static_cast<DWORD>(record.size())))
        return true;
    if (file.seek(end))
        file.truncate();
    return false;
}

bool DeleteDataFile(const char* path)
{
    return DeleteFileA(path) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

DataFolderListing::DataFolderListing(const char* pattern)
{
    WIN32_FIND_DATAA found;
    const OwnedFind search(FindFirstFileA((std::string(DATA_FOLDER) + "\\" + pattern).c_str(), &found));
    // No match, or no folder, gives an empty listing; directories are skipped.
    if (!search)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names_.insert(LowerCaseName(found.cFileName));
    } while (FindNextFileA(search.get(), &found));
}

bool DataFolderListing::has(const std::string& path) const
{
    return names_.count(LowerCaseName(path)) != 0;
}

std::string MessageFilePath(uint32_t number)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, ".\\data\\%d.tmp", static_cast<int>(number));
    return path;
}

std::string CommLogPath(uint32_t number)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, ".\\data\\%ld.clg", static_cast<long>(number));
    return path;
}

const char* AwayTextPath(unsigned status)
{
    if (status == STATUS_AWAY)
        return ".\\data\\away.msg";
    if (status == STATUS_NA)
        return ".\\data\\na.msg";
    return nullptr;
}
