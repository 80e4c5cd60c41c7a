/*
 * Reads, splits, builds and writes event blocks, each an EventHeader copied byte for byte and
 * followed by `length` payload bytes. ParseMessageFile cuts a message file into such blocks, and
 * SerializeMessageFile joins a contact's queued message blocks back into one string. MessageBlock
 * and StampEventTime build or restamp a block in the same layout. EarliestPendingContact scans a
 * ContactTable and compares the receivedAt of each contact's front event with ArrivedBefore.
 */
#include "EventBlock.h"

#include <cstring>

#include "ContactTable.h"
#include "codes.h"

bool ReadEventHeader(const char* block, size_t length, EventHeader* out)
{
    if (!block || length < sizeof(EventHeader))
        return false;
    std::memcpy(out, block, sizeof *out);
    // Both bounds must hold: a header announcing 10 bytes is accepted only with a block of exactly
    // sizeof(EventHeader) + 10 bytes.
    return out->length <= EVENT_MAX_STORED_PAYLOAD && out->length + sizeof(EventHeader) == length;
}

std::vector<std::string> ParseMessageFile(const std::string& bytes)
{
    std::vector<std::string> blocks;
    size_t at = 0;
    // The subtraction cannot wrap, because `at` only advances by whole blocks that fit and so
    // never passes bytes.size().
    while (bytes.size() - at >= sizeof(EventHeader)) {
        EventHeader header;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        const size_t whole = sizeof header + header.length;
        if (header.length > EVENT_MAX_STORED_PAYLOAD || bytes.size() - at < whole)
            break;
        blocks.push_back(bytes.substr(at, whole));
        at += whole;
    }
    return blocks;
}

std::string SerializeMessageFile(const Contact& contact)
{
    std::string bytes;
    for (const auto& event : contact.events)
        if (event->header().type == EVENT_MESSAGE)
            bytes.append(event->block.get(), event->blockLength);
    return bytes;
}

void StampEventTime(char* block, FILETIME_RAW time)
{
    std::memcpy(block + offsetof(EventHeader, time), &time, sizeof time);
}

std::string MessageBlock(uint32_t sender, FILETIME_RAW time, const std::string& text)
{
    const EventHeader header = {EVENT_MESSAGE, static_cast<uint16_t>(text.size() + 1), sender, time};
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    block.append(text.c_str(), text.size() + 1);
    return block;
}

bool ArrivedBefore(const FILETIME_RAW& a, const FILETIME_RAW& b)
{
    // The high words decide first, so the pair orders as one 64-bit value.
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

Contact* EarliestPendingContact(const ContactTable& table)
{
    Contact* chosen = nullptr;
    for (size_t slot = 0; slot < table.slotCount(); ++slot) {
        Contact* contact = table.at(slot);
        if (!contact || contact->events.empty())
            continue;
        // The strict less-than keeps the earlier slot when times are equal.
        if (!chosen || ArrivedBefore(contact->events.front()->receivedAt, chosen->events.front()->receivedAt))
            chosen = contact;
    }
    return chosen;
}
