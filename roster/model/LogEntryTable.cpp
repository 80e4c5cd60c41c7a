/*
 * Owns LogEntry objects in vector slots; remove leaves a null hole that the next add reuses, so
 * slot numbers stay stable for the list views.
 */
#include "LogEntryTable.h"

const LogEntry* LogEntryTable::at(size_t slot) const
{
    return slot < slots_.size() ? slots_[slot].get() : nullptr;
}

size_t LogEntryTable::add(LogEntry entry)
{
    auto owned = std::make_unique<LogEntry>(std::move(entry));
    // With slots {A, null, C}, add fills slot 1 and returns 1.
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
        if (!slots_[slot]) {
            slots_[slot] = std::move(owned);
            return slot;
        }
    }
    slots_.push_back(std::move(owned));
    return slots_.size() - 1;
}

void LogEntryTable::remove(size_t slot)
{
    if (slot < slots_.size())
        slots_[slot].reset();
}

std::string LogEntryTable::serialize() const
{
    std::string bytes;
    for (const auto& entry : slots_) {
        if (entry)
            bytes += CommLogRecordOf(*entry);
    }
    return bytes;
}
