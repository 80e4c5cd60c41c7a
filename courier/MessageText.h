// Text rules of the message windows that need no window: fixed-width record
// fields (FieldText), the typed NUV# and line breaks for edit boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FieldText.h"

// A typed NUV#: decimal digits only, 1 to 4294967295, blanks around allowed.
bool ParseUserNumber(const std::string& typed, uint32_t* number);

// Edit boxes break lines only at "\r\n"; texts from other clients may carry
// bare "\n".
std::string ToEditLines(const std::string& text);
