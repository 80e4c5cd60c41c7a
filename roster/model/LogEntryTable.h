// The entries of one open Comm Log dialog. The list views keep slot indexes
// as their items' data, so an entry keeps its slot until it is removed and
// new entries take the first free slot. Window-free.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CommLogRecord.h"

class LogEntryTable {
public:
    size_t slotCount() const { return slots_.size(); }
    // Null for an empty slot or an index past the end.
    const LogEntry* at(size_t slot) const;
    size_t add(LogEntry entry);
    void remove(size_t slot);
    void clear() { slots_.clear(); }
    // The whole log file for what is left, in slot order.
    std::string serialize() const;

private:
    std::vector<std::unique_ptr<LogEntry>> slots_;
};
