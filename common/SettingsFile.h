// The settings store: one INI file in the directory that was current at
// start. A missing key reads as "NONE" and counts as absent, so callers take
// their defaults; only an empty value or a failed write is shown to the user.
#pragma once

#include <string>

#include "ErrorReporter.h"

class SettingsFile {
public:
    explicit SettingsFile(const char* baseName);

    // False when the key is missing or "NONE" in any letter case; an empty
    // value also shows the read error box.
    bool read(const char* section, const char* key, char* buffer, unsigned long size) const;
    // The value as a signed decimal number, -1 when read() fails.
    int readInt(const char* section, const char* key) const;
    bool write(const char* section, const char* key, const char* text) const;
    bool writeInt(const char* section, const char* key, long value) const;

    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
    ErrorReporter reporter_;
};
