/*
 * Copies received event blocks and answers a contact's online state and nickname.
 */
#include "Contact.h"

#include <cstring>

#include "FieldText.h"
#include "codes.h"

PendingEvent::PendingEvent(const char* bytes, uint32_t length, FILETIME_RAW now, uint32_t eventSocket)
    : block(new char[length + 1]), blockLength(length), receivedAt(now), socket(eventSocket)
{
    std::memcpy(block.get(), bytes, length);
    block[length] = 0;
}

EventHeader PendingEvent::header() const
{
    EventHeader header = {};
    // A block shorter than the header fills only the header's first bytes, and the rest stays
    // zero.
    std::memcpy(&header, block.get(), blockLength < sizeof header ? blockLength : sizeof header);
    return header;
}

bool Contact::online() const
{
    return IsConnectedStatus(status);
}

std::string Nickname(const USER_INFO_STRUCT& info)
{
    return FieldText(info.nickname);
}
