// Texts out of fixed-width record fields, never read past the field even
// when a sender left it unterminated.
#pragma once

#include <string>

#include "FieldText.h"
#include "records.h"

inline std::string NickOf(const USER_INFO_STRUCT& user)
{
    return FieldText(user.nickname);
}
