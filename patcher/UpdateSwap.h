// Puts staged update files in place all together or not at all. Each old
// file is moved aside before its new one moves in; when any step fails,
// every step done so far is undone in reverse order. Window-free, on the
// Win32 file functions, so that it can be tried on real folders.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct SwapOutcome {
    enum Result {
        swapped,
        refused,         // nothing was touched
        rolledBack,      // a step failed; the old files are back
        rollbackFailed,  // a step failed and an old file could not be put back
    };
    Result result = swapped;
    std::string name;  // the file that failed
    DWORD error = 0;
};

// Folders end in a separator. `files` are relative Windows paths of files
// (no folders) present under `staging`; each replaces or joins the file of
// the same name under `install`, the old one kept under `backup` until all
// are in. A target that is a folder refuses the whole swap before any
// change; a target that is read-only or open in another program fails it.
// On success the backups are deleted.
SwapOutcome swapInStagedFiles(const std::string& install, const std::string& staging, const std::string& backup,
                              const std::vector<std::string>& files);

// Writes every file under `folder` through to the disk; false with the
// name of the first that could not be.
bool flushFiles(const std::string& folder, const std::vector<std::string>& files, std::string& failed);

// Deletes a folder with everything in it; quiet when it does not exist.
void removeTree(const std::string& folder);

// Creates each missing folder on the way to `path`'s parent, appending the
// ones created to `created` (outermost first).
bool createParents(const std::string& path, std::vector<std::string>* created);
