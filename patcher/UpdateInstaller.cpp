/*
 * Verifies a downloaded update and installs its archive through unace.dll in stages that write
 * nothing to the install folder until the last one. acceptDownloadedUpdate checks the signed file
 * and cuts it down to the bare archive. installUpdate then loads the library, lists the entries
 * and checks their names, test-processes every entry, and extracts into update.new and flushes it.
 * The library is freed before swapInStagedFiles moves the files in, and the staging folder is
 * removed afterwards.
 */
#include "UpdateInstaller.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "AceLibrary.h"
#include "BinaryFile.h"
#include "PatchReports.h"
#include "SystemErrorText.h"
#include "UpdateNames.h"
#include "UpdateSwap.h"

namespace {

// Each folder ends in a separator, and entry names are appended to it directly.
const char* const kDestination = ".\\";
const char* const kStaging = ".\\update.new\\";
const char* const kBackup = ".\\update.old\\";
const char* const kNotInstalled = "The update could not be installed. Your NUV was not changed.";

struct Entry {
    std::string name;
    bool folder;
};

void reportEntry(const ACE_HEADER_DATA& header, int result)
{
    char message[600];
    std::snprintf(message, sizeof message, "Error extracting: %s%s (%d)", kDestination, header.FileName, result);
    systemErrorReport(message);
}

// Both a null handle and an OpenResult other than ACE_OK count as failure; the message is shown
// and the caller gets null.
AceHandle openArchive(AceLibrary& library, const char* archivePath, uint32_t mode)
{
    ACE_OPEN_ARCHIVE_DATA open = {};
    open.ArcName = archivePath;
    open.OpenMode = mode;
    AceHandle archive = library.openArchive(&open);
    if (archive && open.OpenResult == ACE_OK)
        return archive;
    plainReport("Error opening archive.");
    return nullptr;
}

// The archive's entries, read before anything else is done with it.
bool listEntries(AceLibrary& library, const char* archivePath, std::vector<Entry>& entries)
{
    AceHandle archive = openArchive(library, archivePath, ACE_OPEN_LIST);
    if (!archive)
        return false;
    ACE_HEADER_DATA header = {};
    while (library.readHeader(archive, &header) == ACE_OK) {
        // Bit 0 of Flags marks a folder entry; folders still take part in the name check but are
        // kept out of the file list.
        entries.push_back(Entry{header.FileName, (header.Flags & 1) != 0});
        // The header is cleared before each read, so no field from the previous entry carries
        // over.
        header = ACE_HEADER_DATA();
    }
    library.closeArchive(archive);
    return true;
}

// Runs one operation over every entry; false when the archive does not open
// or any entry fails.
bool processAll(AceLibrary& library, const char* archivePath, int operation, const char* destination)
{
    AceHandle archive = openArchive(library, archivePath, ACE_OPEN_EXTRACT);
    if (!archive)
        return false;
    bool whole = true;
    ACE_HEADER_DATA header = {};
    while (library.readHeader(archive, &header) == ACE_OK) {
        // A failing entry is reported and the loop goes on, so every failure is shown before false
        // is returned.
        int result = library.processFile(archive, operation, destination);
        if (result != ACE_OK) {
            reportEntry(header, result);
            whole = false;
        }
        header = ACE_HEADER_DATA();
    }
    library.closeArchive(archive);
    return whole;
}

std::string swapStatus(const SwapOutcome& outcome)
{
    std::string path = kDestination + outcome.name;
    std::string why = systemErrorText(outcome.error);
    if (outcome.result == SwapOutcome::refused)
        return "The update would replace the folder " + path + ". Nothing was changed.";
    if (outcome.result == SwapOutcome::rolledBack)
        return "Could not replace " + path + ", so the old files were put back: " + why;
    return "Could not replace " + path + ", and not every old file could be put back. Please reinstall NUV: " + why;
}

bool stage(AceLibrary& library, const char* archivePath, const std::vector<std::string>& files, std::string& status)
{
    // Clears any staging folder left by an earlier run, so that CreateDirectoryA does not fail on
    // it.
    removeTree(kStaging);
    std::string failed;
    // If creating, extracting or flushing fails, the whole staging folder is deleted and the
    // status is the generic not-installed line.
    if (!CreateDirectoryA(kStaging, nullptr) || !processAll(library, archivePath, ACE_EXTRACT, kStaging) ||
        !flushFiles(kStaging, files, failed)) {
        removeTree(kStaging);
        status = kNotInstalled;
        return false;
    }
    return true;
}

}  // namespace

bool acceptDownloadedUpdate(const char* path, const std::string& publicKeyPem, UpdateKind kind, uint32_t installedBuild,
                            SignedUpdate& update, std::string& status)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, &bytes);
    UpdateVerdict verdict = checkSignedUpdate(publicKeyPem, bytes.data(), bytes.size(), kind, installedBuild, update);
    if (verdict == UpdateVerdict::accepted) {
        BinaryFile out;
        // Rewriting only the first archiveSize bytes drops the signature block, so unace.dll is
        // given a plain archive.
        if (out.open(path, BinaryFile::Mode::CreateAlways) && out.write(bytes.data(), DWORD(update.archiveSize)))
            return true;
        status = kNotInstalled;
    } else {
        status = refusalText(verdict, update, installedBuild);
    }
    // Both a refused update and a failed rewrite delete the download.
    DeleteFileA(path);
    return false;
}

namespace {

// Everything that needs unace.dll: the names, the test and the staging. The
// library is freed on return, so that an update may replace it too.
bool unpackToStaging(const char* archivePath, std::vector<std::string>& files, std::string& status)
{
    AceLibrary library;
    int missing = library.load("unace.dll");
    if (missing != 0) {
        char message[64];
        std::snprintf(message, sizeof message, "Error initializing extraction DLL (%d)", missing);
        systemErrorReport(message);
        return false;
    }
    std::vector<Entry> entries;
    if (!listEntries(library, archivePath, entries))
        return false;
    std::vector<std::string> names;
    for (const Entry& entry : entries) {
        names.push_back(entry.name);
        if (!entry.folder)
            files.push_back(windowsPath(entry.name));
    }
    // The names are checked before the test pass, so a refused or repeated name stops the install
    // before any extraction.
    std::string refused = firstRefusedName(names);
    if (!refused.empty()) {
        status = "The update holds a file name that cannot be installed: " + refused + ". Nothing was changed.";
        return false;
    }
    // The && order means staging runs only after the test pass succeeds for every entry.
    return processAll(library, archivePath, ACE_TEST, kDestination) && stage(library, archivePath, files, status);
}

}  // namespace

bool installUpdate(const char* archivePath, std::string& status)
{
    // Set in advance, so that an early failure that sets no status of its own still shows the
    // generic line.
    status = kNotInstalled;
    std::vector<std::string> files;
    if (!unpackToStaging(archivePath, files, status))
        return false;
    SwapOutcome outcome = swapInStagedFiles(kDestination, kStaging, kBackup, files);
    // Staging is removed after every swap result.
    removeTree(kStaging);
    if (outcome.result != SwapOutcome::swapped) {
        status = swapStatus(outcome);
        return false;
    }
    return true;
}
