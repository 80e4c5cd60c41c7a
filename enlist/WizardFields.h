// The wizards' byte and text work, kept apart from the pages so it can be
// tested without a window: reading typed numbers, the account checks, the
// server's replies and the contact built from a result row.
#pragma once

#include <cstddef>

#include "records.h"

// A typed number as the text-to-integer conversion reads it (leading blanks,
// an optional sign, digits up to the first other character, 0 without
// digits), looking at no more than `maxChars` characters.
long ReadDecimal(const char* text, size_t maxChars);

// The first failed check of a new account's password and numbers, or null
// when they pass. The registration and existing-account pages word the
// length failure differently.
const char* CheckNewAccount(const char* password, const char* verify, long zipCode, long areaCode);
const char* CheckExistingAccount(const char* password, const char* verify);

// The user number of a registration reply; 0 (the server's failure) for a
// reply too short to hold one.
uint32_t SignupReplyNumber(const PACKET_DATA& packet);

// One search hit with every text terminated within its field; a short hit
// reads as zeros where its bytes are missing.
SEARCH_INFO_STRUCT ReadSearchHit(const PACKET_DATA& packet);

// True when a search record asks for nothing.
bool IsEmptySearch(const SEARCH_INFO_STRUCT& search);

// The texts of one result row, in column order.
struct ResultRow {
    const char* number;
    const char* email;
    const char* nickname;
    const char* firstName;
    const char* lastName;
};

// The contact added from a result row; a nickname shorter than two
// characters is replaced by the number.
USER_INFO_STRUCT ContactFromRow(const ResultRow& row);
