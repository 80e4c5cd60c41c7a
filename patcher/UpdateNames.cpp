/*
 * Decides whether archive entry names may be installed. Each name is split on either separator,
 * and every component is checked against Windows naming rules; the first component is also checked
 * against the patcher's own working names. firstRefusedName runs this check over a whole list. It
 * also refuses names that fold to the same upper-case path, with a trailing separator ignored.
 */
#include "UpdateNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace {

// Names longer than this arrive cut short in unace.dll's header record.
const size_t kLongestName = 258;

// The patcher's own working names; an entry may not land on or under them.
const char* const kWorkNames[] = {"update.tmp", "Patch.tmp", "temp.lst", "update.new", "update.old"};

const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool isDeviceName(const std::string& component)
{
    // Only the part before the first dot counts, so "con.txt" and "Nul.tar.gz" are device names as
    // well.
    std::string stem = upper(component.substr(0, component.find('.')));
    for (const char* device : kDevices)
        if (stem == device)
            return true;
    // Matches COM1 to COM9 and LPT1 to LPT9; COM0 and COM10 do not match.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

bool componentIsSafe(const std::string& component)
{
    if (component.empty() || component == "." || component == ".." || component.back() == '.' ||
        component.back() == ' ' || isDeviceName(component))
        return false;
    for (unsigned char c : component)
        if (c < 0x20 || std::strchr("<>:\"|?*", c))
            return false;
    return true;
}

// Consecutive separators give an empty part: "a//b" gives "a", "" and "b", and "a/" gives "a" and
// "".
std::vector<std::string> components(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = name.find_first_of("/\\", start);
        parts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::string windowsPath(const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool updateNameIsSafe(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName)
        return false;
    std::vector<std::string> parts = components(name);
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();  // a folder entry
    for (const std::string& part : parts)
        if (!componentIsSafe(part))
            return false;
    for (const char* work : kWorkNames)
        if (upper(parts.front()) == upper(work))
            return false;
    return true;
}

std::string firstRefusedName(const std::vector<std::string>& names)
{
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!updateNameIsSafe(name))
            return name.empty() ? "(empty name)" : name;
        std::string key = upper(windowsPath(name));
        // "Data/" and "data" both become "DATA", so the second of them is returned as a repeat.
        if (key.back() == '\\')
            key.pop_back();
        if (!seen.insert(key).second)
            return name;
    }
    return "";
}
