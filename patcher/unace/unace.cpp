// The extraction library's entry points over ZipArchive. A file is written
// beside its final name first and moved over the old one only when complete,
// so an entry that fails leaves the installed file as it was.
#include <windows.h>

#include <cstring>

#include "BinaryFile.h"
#include "nuv_export.h"
#include "unace.h"
#include "ZipArchive.h"

namespace {

// next indexes the next entry to read, and current points into zip's entry list. That list is
// unchanged after load, so the pointer stays valid until the archive is deleted.
struct OpenArchive {
    ZipArchive zip;
    std::string path;
    size_t next = 0;
    const ZipEntry* current = nullptr;
};

std::string localPath(const char* destination, const std::string& name)
{
    // The destination is joined without adding a separator, so callers pass it ending in a
    // backslash, as in "good\\".
    std::string path = std::string(destination) + name;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void createParentFolders(const std::string& path)
{
    // Creates each prefix that ends before a backslash, starting at 1 so a leading backslash gives
    // no empty prefix; "good\\data\\" makes good, then good\data. Errors, such as for folders that
    // already exist, are ignored.
    for (size_t at = path.find('\\', 1); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::string partial = path + ".part";
    {
        // The scope ends before MoveFileExA, so the partial file is closed by the time it replaces
        // the target.
        BinaryFile out;
        if (!out.open(partial.c_str(), BinaryFile::Mode::CreateAlways) || !out.write(data.data(), DWORD(data.size()))) {
            out.close();
            DeleteFileA(partial.c_str());
            return false;
        }
    }
    // Replacing an existing file lets the new data take the installed file's place in a single
    // move.
    if (MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileA(partial.c_str());
    return false;
}

int resultOf(ZipStatus status)
{
    return status == ZipStatus::ok ? ACE_OK : status == ZipStatus::unsupported ? ACE_UNSUPPORTED : ACE_BAD_DATA;
}

int extract(const OpenArchive& archive, const char* destination)
{
    const ZipEntry& entry = *archive.current;
    // The name is checked before any folder is created, so a refused name makes no folders either.
    if (!zipNameIsSafe(entry.name))
        return ACE_BAD_NAME;
    std::string path = localPath(destination, entry.name);
    createParentFolders(path);
    // A folder entry needs only the folders made above.
    if (entry.isFolder())
        return ACE_OK;
    std::vector<uint8_t> data;
    int result = resultOf(archive.zip.read(entry, data));
    if (result != ACE_OK)
        return result;
    return writeWholeFile(path, data) ? ACE_OK : ACE_WRITE_FAILED;
}

}  // namespace

NUV_EXPORT AceHandle ACEOpenArchive(ACE_OPEN_ARCHIVE_DATA* open)
{
    if (!open)
        return nullptr;
    std::vector<uint8_t> bytes;
    // The object is allocated first so the archive loads straight into it, and it is deleted again
    // on any failure.
    auto* archive = new OpenArchive;
    if (!open->ArcName || !ReadWholeFile(open->ArcName, &bytes) || !archive->zip.load(std::move(bytes))) {
        delete archive;
        open->OpenResult = ACE_BAD_ARCHIVE;
        return nullptr;
    }
    archive->path = open->ArcName;
    open->OpenResult = ACE_OK;
    return archive;
}

NUV_EXPORT int ACECloseArchive(AceHandle handle)
{
    delete static_cast<OpenArchive*>(handle);
    return ACE_OK;
}

NUV_EXPORT int ACEReadHeader(AceHandle handle, ACE_HEADER_DATA* header)
{
    auto* archive = static_cast<OpenArchive*>(handle);
    if (!archive || !header)
        return ACE_BAD_ARGUMENT;
    if (archive->next >= archive->zip.entries().size()) {
        // Clearing current makes a later ACEProcessFile return ACE_NO_ENTRY instead of reusing the
        // last entry.
        archive->current = nullptr;
        return ACE_END_ARCHIVE;
    }
    const ZipEntry& entry = archive->zip.entries()[archive->next++];
    archive->current = &entry;
    std::memset(header, 0, sizeof *header);
    // lstrcpynA truncates to the buffer size, keeping room for the terminator.
    lstrcpynA(header->ArcName, archive->path.c_str(), sizeof header->ArcName);
    lstrcpynA(header->FileName, entry.name.c_str(), sizeof header->FileName);
    header->Flags = entry.isFolder() ? 1 : 0;
    header->PackSize = entry.packedSize;
    header->UnpSize = entry.size;
    header->FileCRC = entry.crc;
    header->FileTime = entry.dosTime;
    header->Method = entry.method;
    return ACE_OK;
}

NUV_EXPORT int ACEProcessFile(AceHandle handle, int operation, const char* destination)
{
    auto* archive = static_cast<OpenArchive*>(handle);
    if (!archive)
        return ACE_BAD_ARGUMENT;
    if (!archive->current)
        return ACE_NO_ENTRY;
    if (operation == ACE_SKIP)
        return ACE_OK;
    if (operation == ACE_TEST) {
        std::vector<uint8_t> data;
        // Testing reads and checks the entry into a scratch buffer and then discards it; folders
        // have nothing to check.
        return archive->current->isFolder() ? ACE_OK : resultOf(archive->zip.read(*archive->current, data));
    }
    if (operation != ACE_EXTRACT || !destination)
        return ACE_BAD_ARGUMENT;
    return extract(*archive, destination);
}

NUV_EXPORT int ACESetPassword(AceHandle handle, const char* password)
{
    // Every call is refused, whatever handle or password it gets.
    return ACE_UNSUPPORTED;
}
