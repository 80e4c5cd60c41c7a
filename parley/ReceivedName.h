// A received file's name comes from the other machine and is joined to the
// save folder: it must never lead out of that folder or onto a device.
#pragma once

#include <string>

enum class NameVerdict {
    Safe,    // used as sent
    Cleaned, // folder parts dropped; the cleaned name is safe
    Refused, // nothing safe is left: the file is not saved
};

// Keeps what follows the last "\", "/" or ":"; refuses what is left when
// it is empty, only dots and spaces, or a device name (CON, NUL, COM1, ...
// with or without an extension).
NameVerdict CleanReceivedName(const std::string& name, std::string* cleaned);
