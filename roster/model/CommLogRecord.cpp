#include "CommLogRecord.h"

#include <cstring>

std::string BuildCommLogRecord(const char* text, int length, bool outgoing, FILETIME_RAW loggedAt)
{
    uint32_t textLength = length > 0 && text ? static_cast<uint32_t>(length) : 0;
    if (textLength > COMM_LOG_MAX_TEXT)
        textLength = COMM_LOG_MAX_TEXT;
    std::string record(20 + textLength, '\0');
    std::memcpy(&record[0], &textLength, 4);
    record[4] = outgoing ? 1 : 0;
    std::memcpy(&record[8], &loggedAt, sizeof loggedAt);
    if (textLength)
        std::memcpy(&record[16], text, textLength);
    return record;
}
