// Event blocks (16-byte EventHeader, then the payload) as they arrive and as
// they lie in a contact's message file ".\data\<number>.tmp". Window-free.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Contact.h"

// The header of a block whose announced payload matches the bytes given and
// stays within what a message file can hold back; false for anything else.
bool ReadEventHeader(const char* block, size_t length, EventHeader* out);

// The blocks of a message file up to the first header announcing more than
// 2000 bytes or a block cut short; what lies before is kept.
std::vector<std::string> ParseMessageFile(const std::string& bytes);

// The queued messages (code 1060) of a contact, in queue order.
std::string SerializeMessageFile(const Contact& contact);

void StampEventTime(char* block, FILETIME_RAW time);

// A message (1060) block carrying the text and its NUL.
std::string MessageBlock(uint32_t sender, FILETIME_RAW time, const std::string& text);

// Earlier or later arrival, by the 64-bit value of the two words.
bool ArrivedBefore(const FILETIME_RAW& a, const FILETIME_RAW& b);

// The contact whose first queued event arrived first; on a tie the earlier
// slot wins. Null when no contact has an event queued.
Contact* EarliestPendingContact(const class ContactTable& table);
