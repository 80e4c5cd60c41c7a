// The server's log: one timestamped line per event on stderr.
#pragma once

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
