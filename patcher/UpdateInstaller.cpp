#include "UpdateInstaller.h"

#include <cstdio>
#include <string>

#include "AceLibrary.h"
#include "PatchReports.h"

namespace {

const char* const kDestination = ".\\";

void reportEntry(const ACE_HEADER_DATA& header, int result)
{
    char message[600];
    std::snprintf(message, sizeof message, "Error extracting: %s%s (%d)", kDestination, header.FileName, result);
    systemErrorReport(message);
}

// Runs one operation over every entry; false when the archive does not open
// or any entry fails.
bool processAll(AceLibrary& library, const char* archivePath, int operation)
{
    ACE_OPEN_ARCHIVE_DATA open = {};
    open.ArcName = archivePath;
    open.OpenMode = ACE_OPEN_EXTRACT;
    AceHandle archive = library.openArchive(&open);
    if (!archive || open.OpenResult != ACE_OK) {
        plainReport("Error opening archive.");
        return false;
    }
    bool whole = true;
    ACE_HEADER_DATA header = {};
    while (library.readHeader(archive, &header) == ACE_OK) {
        int result = library.processFile(archive, operation, kDestination);
        if (result != ACE_OK) {
            reportEntry(header, result);
            whole = false;
        }
        header = ACE_HEADER_DATA();
    }
    library.closeArchive(archive);
    return whole;
}

}  // namespace

bool installUpdate(const char* archivePath)
{
    AceLibrary library;
    int missing = library.load("unace.dll");
    if (missing != 0) {
        char message[64];
        std::snprintf(message, sizeof message, "Error initializing extraction DLL (%d)", missing);
        systemErrorReport(message);
        return false;
    }
    if (!processAll(library, archivePath, ACE_TEST))
        return false;
    processAll(library, archivePath, ACE_EXTRACT);
    return true;
}
