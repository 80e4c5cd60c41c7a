// Texts out of fixed-width record fields, never read past the field even
// when a sender left it unterminated.
#pragma once

#include <cstring>
#include <string>

#include "records.h"

inline std::string FieldText(const char* field, size_t width)
{
    const void* end = std::memchr(field, '\0', width);
    return std::string(field, end ? static_cast<const char*>(end) - field : width);
}

inline std::string NickOf(const USER_INFO_STRUCT& user)
{
    return FieldText(user.nickname, sizeof user.nickname);
}
