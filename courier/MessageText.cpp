/*
 * Parses a typed user number and converts bare line breaks to "\r\n" for edit boxes.
 */
#include "MessageText.h"

#include <cstring>

bool ParseUserNumber(const std::string& typed, uint32_t* number)
{
    const size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const size_t last = typed.find_last_not_of(" \t");
    uint64_t value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (typed[i] < '0' || typed[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(typed[i] - '0');
        // The check runs after each digit, so "4294967296" fails. Because the value is at most
        // UINT32_MAX before the next *10+9, the uint64_t never overflows.
        if (value > UINT32_MAX)
            return false;
    }
    if (value == 0)
        return false;
    *number = static_cast<uint32_t>(value);
    return true;
}

std::string ToEditLines(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while "a\r\nb" stays the same because its '\n' already follows
        // a '\r'.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    return lines;
}
