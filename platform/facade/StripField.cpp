/*
 * Cleans a fixed-width field in place: control bytes become blanks, trailing blanks go, and the
 * rest of the width is zeroed.
 */
#include "StripField.h"

#include <cstring>

void StripField(char* field, int width)
{
    if (!field || width <= 0)
        return;
    // strnlen never reads past the width.
    size_t length = strnlen(field, width);
    if (length == static_cast<size_t>(width))
        length = width - 1; // unterminated: lose the last byte
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(field[i]) < 0x20)
            field[i] = ' ';
    while (length > 0 && field[length - 1] == ' ')
        --length;
    memset(field + length, 0, width - length);
}
