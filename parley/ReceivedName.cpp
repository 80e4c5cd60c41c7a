/*
 * Checks names that arrive from the peer before they reach the file system or the settings. A
 * received file name is cut to its last part and refused when nothing usable remains. A nick
 * serves as a folder name or key only when it is plain; otherwise the sender's number is used.
 * Device names are caught by their part before the first dot, so an extension or letter case does
 * not hide them.
 */
#include "ReceivedName.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const size_t PLAIN_NAME_MAX = 32;
const char FOLDER_KEY_PREFIX[] = "SaveTo";

bool OnlyDotsAndSpaces(const std::string& name)
{
    return name.find_first_not_of(". ") == std::string::npos;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameText(const std::string& a, const char* b)
{
    return Upper(a) == Upper(b);
}

}  // namespace

bool IsDeviceName(const std::string& name)
{
    // Example: "com1 .txt" gives the stem "COM1 ", which is trimmed to "COM1" and counts as a
    // device.
    std::string stem = Upper(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : fixed)
        if (stem == device)
            return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
           stem[3] <= '9';
}

NameVerdict CleanReceivedName(const std::string& name, std::string* cleaned)
{
    const size_t cut = name.find_last_of("\\/:");
    *cleaned = cut == std::string::npos ? name : name.substr(cut + 1);
    if (cleaned->empty() || OnlyDotsAndSpaces(*cleaned) || IsDeviceName(*cleaned)) {
        cleaned->clear();
        return NameVerdict::Refused;
    }
    return cut == std::string::npos ? NameVerdict::Safe : NameVerdict::Cleaned;
}

bool IsPlainName(const std::string& nick)
{
    if (nick.empty() || nick.size() > PLAIN_NAME_MAX || OnlyDotsAndSpaces(nick) || IsDeviceName(nick))
        return false;
    for (char c : nick) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || std::strchr("\\/:*?\"<>|=;[]", c))
            return false;
    }
    const char first = nick.front(), last = nick.back();
    return first != ' ' && first != '.' && last != ' ' && last != '.';
}

std::string SenderFolderName(const std::string& nick, unsigned long number)
{
    if (IsPlainName(nick))
        return nick;
    char name[32];
    std::snprintf(name, sizeof name, "NUV#%lu", number);
    return name;
}

std::string SaveFolderKey(unsigned long number)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%lu", FOLDER_KEY_PREFIX, number);
    return key;
}

bool IsLegacyFolderKey(const std::string& nick)
{
    // A nick starting with "SaveTo" in any letter case is refused, so no nick can read a key that
    // SaveFolderKey made.
    if (!IsPlainName(nick) || SameText(nick.substr(0, std::strlen(FOLDER_KEY_PREFIX)), FOLDER_KEY_PREFIX))
        return false;
    static const char* const own[] = {"LastPath", "LastListFile", "LastListPath", "SAdd", "SLoad"};
    for (const char* key : own)
        if (SameText(nick, key))
            return false;
    return true;
}

std::string NumberedName(const std::string& name, int attempt)
{
    if (attempt <= 1)
        return name;
    const size_t dot = name.rfind('.');
    // A dot at position 0 is not treated as an extension, so ".profile" becomes ".profile (2)",
    // while "a.b.txt" at attempt 3 becomes "a.b (3).txt".
    const size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
    char number[16];
    std::snprintf(number, sizeof number, " (%d)", attempt);
    return name.substr(0, stemEnd) + number + name.substr(stemEnd);
}
