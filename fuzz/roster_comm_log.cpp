// A comm log ".\data\<number>.clg" as the Comm Log dialog reads it, and the
// records it writes back for what it read.
#include <cstdlib>
#include <string>

#include "CommLogRecord.h"
#include "LogEntryTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LogEntryTable table;
    for (LogEntry& entry : ParseCommLog(bytes))
        table.add(std::move(entry));
    // What is written back reads back as the same entries.
    const std::string rewritten = table.serialize();
    const auto again = ParseCommLog(rewritten);
    if (again.size() != table.slotCount())
        std::abort();
    for (size_t slot = 0; slot < again.size(); ++slot) {
        const LogEntry* entry = table.at(slot);
        if (again[slot].text != entry->text || again[slot].outgoing != entry->outgoing)
            std::abort();
    }
    return 0;
}
