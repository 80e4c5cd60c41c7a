/*
 * Lays out and reads comm log records. Parsed entries are turned back into records through the
 * same builder, so rewritten logs keep the layout.
 */
#include "CommLogRecord.h"

#include <cstring>

#include "FieldText.h"

namespace {
const size_t HEAD_SIZE = 16;
const size_t TAIL_SIZE = 4;
}  // namespace

std::string BuildCommLogRecord(const char* text, int length, bool outgoing, FILETIME_RAW loggedAt)
{
    uint32_t textLength = length > 0 && text ? static_cast<uint32_t>(length) : 0;
    if (textLength > COMM_LOG_MAX_TEXT)
        textLength = COMM_LOG_MAX_TEXT;
    // The string starts zeroed, which supplies the padding after the direction byte and the
    // four-byte tail. For example, a 6-byte text gives a 16 + 6 + 4 = 26-byte record.
    std::string record(HEAD_SIZE + textLength + TAIL_SIZE, '\0');
    std::memcpy(&record[0], &textLength, 4);
    record[4] = outgoing ? 1 : 0;
    std::memcpy(&record[8], &loggedAt, sizeof loggedAt);
    if (textLength)
        std::memcpy(&record[HEAD_SIZE], text, textLength);
    return record;
}

std::vector<LogEntry> ParseCommLog(const std::string& bytes)
{
    std::vector<LogEntry> entries;
    size_t at = 0;
    while (bytes.size() - at >= HEAD_SIZE) {
        uint32_t textLength;
        std::memcpy(&textLength, bytes.data() + at, sizeof textLength);
        if (textLength > COMM_LOG_MAX_TEXT || bytes.size() - at < HEAD_SIZE + textLength + TAIL_SIZE)
            break;
        LogEntry entry;
        entry.outgoing = bytes[at + 4] != 0;
        std::memcpy(&entry.loggedAt, bytes.data() + at + 8, sizeof entry.loggedAt);
        const char* text = bytes.data() + at + HEAD_SIZE;
        entry.text = FieldText(text, textLength);
        entries.push_back(std::move(entry));
        // `at` only moves past records already checked to fit, so the subtraction in the loop test
        // never wraps.
        at += HEAD_SIZE + textLength + TAIL_SIZE;
    }
    return entries;
}

std::string CommLogRecordOf(const LogEntry& entry)
{
    // The count size() + 1 includes the NUL that c_str() provides, so the record stores the text
    // with its terminator.
    return BuildCommLogRecord(entry.text.c_str(), static_cast<int>(entry.text.size() + 1), entry.outgoing,
                              entry.loggedAt);
}
