#include "SavePlace.h"

#include <windows.h>

#include "ReceivedName.h"

namespace {

// Tries enough numbers for any folder a user keeps, few enough that a
// sender cannot keep the window busy.
const int MOST_ATTEMPTS = 100;

bool FullPath(const std::string& path, std::string* full)
{
    char buffer[MAX_PATH * 2];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer)
        return false;
    full->assign(buffer, length);
    return true;
}

}  // namespace

bool LiesDirectlyIn(const std::string& folder, const std::string& path)
{
    std::string base, full;
    if (!FullPath(folder, &base) || !FullPath(path, &full))
        return false;
    if (base.empty() || base.back() != '\\')
        base += '\\';
    if (full.size() <= base.size() ||
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, full.data(), static_cast<int>(base.size()), base.data(),
                       static_cast<int>(base.size())) != CSTR_EQUAL)
        return false;
    return full.find_first_of("\\/", base.size()) == std::string::npos;
}

bool CreateUnreplaced(BinaryFile& file, const std::string& folder, const std::string& name, std::string* created)
{
    for (int attempt = 1; attempt <= MOST_ATTEMPTS; ++attempt) {
        const std::string path = folder + NumberedName(name, attempt);
        if (!LiesDirectlyIn(folder, path)) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
        if (file.open(path.c_str(), BinaryFile::Mode::CreateNew)) {
            *created = path;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
        // A folder of that name is the user's own arrangement: reported as
        // the system reports opening a folder as a file, not worked around.
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}
