// One record of a comm log ".\data\<number>.clg": 4-byte text length,
// direction byte, 3 zero bytes, FILETIME, the text, 4 zero bytes.
// Window-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

enum : uint32_t { COMM_LOG_MAX_TEXT = 2040 };  // readers stop at a longer record

// A text longer than readers accept is cut to COMM_LOG_MAX_TEXT so that the
// records behind it stay readable; a negative length logs no text.
std::string BuildCommLogRecord(const char* text, int length, bool outgoing, FILETIME_RAW loggedAt);

// One logged message as the Comm Log dialog keeps it; the text ends at its
// first NUL or at the record's end.
struct LogEntry {
    bool outgoing;
    FILETIME_RAW loggedAt;
    std::string text;
};

// The records of a log up to the first one announcing a longer text than
// COMM_LOG_MAX_TEXT or cut short; what lies before is kept.
std::vector<LogEntry> ParseCommLog(const std::string& bytes);

// The record the entry is rewritten as: the text with its NUL.
std::string CommLogRecordOf(const LogEntry& entry);
