/*
 * Builds and repairs fixed-width ad records. snprintf cuts each field to its width and always ends
 * it with a zero.
 */
#include "AdRecord.h"

#include <cstdio>

AdRecord MakeAdRecord(const char* address, const char* text)
{
    AdRecord record = {};
    std::snprintf(record.text, sizeof record.text, "%s", text);
    std::snprintf(record.address, sizeof record.address, "%s", address);
    return record;
}

void TerminateAdRecord(AdRecord& record)
{
    record.address[sizeof record.address - 1] = '\0';
    record.text[sizeof record.text - 1] = '\0';
}
