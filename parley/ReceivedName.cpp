#include "ReceivedName.h"

#include <cctype>

namespace {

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

// The system opens these as devices whatever the folder or extension.
bool IsDeviceName(const std::string& name)
{
    std::string stem = Upper(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : fixed)
        if (stem == device)
            return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0)
           && stem[3] >= '0' && stem[3] <= '9';
}

} // namespace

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
