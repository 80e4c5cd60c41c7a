/*
 * Moves staged files into an install folder as a single unit. For each file it records whether the
 * old copy went to the backup folder and whether the new one arrived. swapInStagedFiles first
 * checks every name, then swaps one file at a time through swapOne. At the first failure, undo
 * walks the recorded steps backwards and removes the install-side folders that swapOne created.
 */
#include "UpdateSwap.h"

#include "Owned.h"

namespace {

// Each move returns only once it has reached the disk. Without MOVEFILE_REPLACE_EXISTING, a move
// onto an existing file fails, so each old file has to be moved aside first.
const DWORD kMoveFlags = MOVEFILE_WRITE_THROUGH;

// The two flags record how far one file got, so that undo reverses only what actually happened.
struct Step {
    std::string name;
    bool oldMovedAside = false;
    bool newInPlace = false;
};

bool isFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file another program holds open, or one marked read-only, is not
// replaced under it: opening it alone proves it is free. Only for deleting,
// as a running program's image may be renamed though never written.
bool claim(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Asking for DELETE with no sharing fails while any other handle is open on the file. The
    // handle is closed at once, which leaves the file free for the move.
    return OwnedFile(CreateFileA(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
        .valid();
}

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One file in: its old one aside, then the new one in place.
bool swapOne(const std::string& install, const std::string& staging, const std::string& backup, Step& step,
             std::vector<std::string>& createdFolders)
{
    const std::string target = install + step.name;
    // Folders created on the install side are recorded for undo; folders created under backup are
    // not recorded.
    if (!createParents(target, &createdFolders))
        return false;
    if (exists(target)) {
        std::string aside = backup + step.name;
        if (!claim(target) || !createParents(aside, nullptr) || !MoveFileExA(target.c_str(), aside.c_str(), kMoveFlags))
            return false;
        step.oldMovedAside = true;
    }
    if (!MoveFileExA((staging + step.name).c_str(), target.c_str(), kMoveFlags))
        return false;
    step.newInPlace = true;
    return true;
}

bool undo(const std::string& install, const std::string& backup, const std::vector<Step>& steps,
          const std::vector<std::string>& createdFolders)
{
    bool whole = true;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const std::string target = install + step->name;
        // If the new file cannot be deleted, the old one is not moved back over it, and the
        // rollback counts as failed.
        if (step->newInPlace && !DeleteFileA(target.c_str())) {
            whole = false;
            continue;
        }
        if (step->oldMovedAside && !MoveFileExA((backup + step->name).c_str(), target.c_str(), kMoveFlags))
            whole = false;
    }
    // Innermost folders are removed first, and RemoveDirectoryA leaves alone any folder that still
    // holds files.
    for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder)
        RemoveDirectoryA(folder->c_str());
    return whole;
}

}  // namespace

bool createParents(const std::string& path, std::vector<std::string>* created)
{
    // The search starts at index 1, which skips a leading separator. For ".\a\b\f" the prefixes
    // are ".", ".\a" and ".\a\b", and the first one is skipped.
    for (size_t at = path.find('\\', 1); at != std::string::npos; at = path.find('\\', at + 1)) {
        std::string folder = path.substr(0, at);
        if (folder == "." || isFolder(folder))
            continue;
        if (!CreateDirectoryA(folder.c_str(), nullptr))
            return false;
        if (created)
            created->push_back(folder);
    }
    return true;
}

SwapOutcome swapInStagedFiles(const std::string& install, const std::string& staging, const std::string& backup,
                              const std::vector<std::string>& files)
{
    SwapOutcome outcome;
    for (const std::string& name : files)
        if (isFolder(install + name) || !exists(staging + name)) {
            outcome.result = SwapOutcome::refused;
            outcome.name = name;
            outcome.error = isFolder(install + name) ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND;
            return outcome;
        }
    // Clears any backup left by an earlier run, so that undo never moves stale files back.
    removeTree(backup);
    std::vector<Step> steps;
    std::vector<std::string> createdFolders;
    for (const std::string& name : files) {
        steps.push_back(Step{name});
        if (swapOne(install, staging, backup, steps.back(), createdFolders))
            continue;
        // GetLastError is read before undo runs, because undo's own calls would overwrite it.
        outcome.error = GetLastError();
        outcome.name = name;
        outcome.result =
            undo(install, backup, steps, createdFolders) ? SwapOutcome::rolledBack : SwapOutcome::rollbackFailed;
        // After a failed rollback the backup folder is kept, since it still holds the old files
        // that could not be put back.
        if (outcome.result == SwapOutcome::rolledBack)
            removeTree(backup);
        return outcome;
    }
    removeTree(backup);
    return outcome;
}

bool flushFiles(const std::string& folder, const std::vector<std::string>& files, std::string& failed)
{
    for (const std::string& name : files) {
        const OwnedFile file(CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !FlushFileBuffers(file.get())) {
            failed = name;
            return false;
        }
    }
    return true;
}

void removeTree(const std::string& folder)
{
    // Accepts the folder with or without a trailing separator; for a missing folder the search
    // finds nothing.
    std::string base = folder.back() == '\\' ? folder : folder + "\\";
    // The search is closed before its folder goes.
    WIN32_FIND_DATAA found;
    if (const OwnedFind search{FindFirstFileA((base + "*").c_str(), &found)}) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(base + name);
            } else {
                // Read-only is cleared first so that DeleteFileA can remove the file.
                SetFileAttributesA((base + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA((base + name).c_str());
            }
        } while (FindNextFileA(search.get(), &found));
    }
    RemoveDirectoryA(base.substr(0, base.size() - 1).c_str());
}
