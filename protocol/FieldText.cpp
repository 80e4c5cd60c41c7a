/*
 * Reads, checks, writes and cleans fixed-width record text, each function bounding its work by the
 * width it is given. strnlen and memchr stop at that width, so a field that arrives without a NUL
 * is never read past its end.
 */
#include "FieldText.h"

#include <algorithm>
#include <cstring>

std::string FieldText(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}

bool IsTerminatedText(const char* field, size_t width)
{
    return std::memchr(field, 0, width) != nullptr;
}

void SetFieldText(char* field, size_t width, const std::string& text)
{
    if (width == 0)
        return;
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

void StripField(char* field, int width)
{
    if (!field || width <= 0)
        return;
    size_t length = strnlen(field, width);
    // A field with no NUL in its width gives up its last byte so that the terminator fits: "ABCDE"
    // at width 5 ends as "ABCD" and a NUL.
    if (length == static_cast<size_t>(width))
        length = width - 1;  // unterminated: lose the last byte
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(field[i]) < 0x20)
            field[i] = ' ';
    while (length > 0 && field[length - 1] == ' ')
        --length;
    std::memset(field + length, 0, width - length);
}
