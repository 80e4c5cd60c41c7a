// Fixed-width text fields of the records: a field from the wire or a file may
// lack its NUL, so it is read up to its width and never past it.
#pragma once

#include <cstddef>
#include <string>

// A field's text up to its NUL, never past its width.
std::string FieldText(const char* field, size_t width);

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

// True when a NUL lies within the field's width, as every record text must.
bool IsTerminatedText(const char* field, size_t width);

// Copies text into a fixed-width field, zero-filled, always terminated.
void SetFieldText(char* field, size_t width, const std::string& text);

// The cleaning behind DW_Strip, fuzzed natively: the field is left terminated
// within its width, with control characters made blanks and trailing blanks
// dropped.
void StripField(char* field, int width);
