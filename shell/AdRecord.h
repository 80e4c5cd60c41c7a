// The info file of one ad, "adNNN.adi": exactly 3,260 bytes, the sponsor's
// web address then its text ("[Title]\nTagline"), both zero-terminated.
#pragma once

#include <cstddef>

struct AdRecord {
    char address[260];
    char text[3000];
};
static_assert(sizeof(AdRecord) == 3260, "the info file layout is fixed");
static_assert(offsetof(AdRecord, text) == 260, "the text follows the address");

// A record holding the given address and text, cut to fit and terminated.
AdRecord MakeAdRecord(const char* address, const char* text);

// Makes sure both fields end inside the record, whatever a file held.
void TerminateAdRecord(AdRecord& record);
