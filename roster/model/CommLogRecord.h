// One record of a comm log ".\data\<number>.clg": 4-byte text length,
// direction byte, 3 zero bytes, FILETIME, the text, 4 zero bytes.
// Window-free.
#pragma once

#include <cstdint>
#include <string>

#include "records.h"

enum : uint32_t { COMM_LOG_MAX_TEXT = 2040 }; // readers stop at a longer record

// A text longer than readers accept is cut to COMM_LOG_MAX_TEXT so that the
// records behind it stay readable; a negative length logs no text.
std::string BuildCommLogRecord(const char* text, int length, bool outgoing, FILETIME_RAW loggedAt);
