// Window-free helpers of the registration and search wizards.
#include "WizardFields.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "facade.h"

namespace {

bool IsBlank(char c)
{
    // The same characters that isspace accepts in the C locale, which the text-to-integer
    // conversion skips before a number.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Copies at most `limit` characters of `text`, always terminating `field`.
void CopyText(char* field, size_t fieldSize, const char* text, size_t limit)
{
    // The copy stops at the first terminator, at limit, or one short of the field, e.g. limit 19
    // into a 20-byte field copies at most 19 and leaves the last byte for the terminator;
    // fieldSize must be at least 1.
    size_t length = strnlen(text, limit < fieldSize ? limit : fieldSize - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

}  // namespace

long ReadDecimal(const char* text, size_t maxChars)
{
    // Copying at most maxChars characters first means the scan never reads beyond that bound, even
    // when text has no terminator within it.
    std::string bounded(text, strnlen(text, maxChars));
    size_t at = 0;
    while (at < bounded.size() && IsBlank(bounded[at]))
        ++at;
    bool negative = false;
    if (at < bounded.size() && (bounded[at] == '+' || bounded[at] == '-'))
        negative = bounded[at++] == '-';
    unsigned long value = 0;
    for (; at < bounded.size() && bounded[at] >= '0' && bounded[at] <= '9'; ++at)
        value = value * 10 + static_cast<unsigned long>(bounded[at] - '0');
    return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

const char* CheckNewAccount(const char* password, const char* verify, long zipCode, long areaCode)
{
    // Checked in this order, so mismatched passwords are reported before a short one.
    if (lstrcmpiA(password, verify) != 0)
        return "Your passwords do not match.";
    if (std::strlen(password) < 4)
        return "Your passwords needs to be at least 4 characters.";
    if (zipCode == 0 || areaCode == 0)
        return "Please fill in the Zip Code and Area Code.";
    return nullptr;
}

const char* CheckExistingAccount(const char* password, const char* verify)
{
    if (lstrcmpiA(password, verify) != 0)
        return "Your passwords do not match.";
    if (std::strlen(password) < 4)
        return "Your password needs to be at least 4 characters.";
    return nullptr;
}

uint32_t SignupReplyNumber(const PACKET_DATA& packet)
{
    uint32_t number = 0;
    // The first four bytes, in host byte order.
    if (packet.length >= sizeof number)
        std::memcpy(&number, packet.data, sizeof number);
    return number;
}

SEARCH_INFO_STRUCT ReadSearchHit(const PACKET_DATA& packet)
{
    SEARCH_INFO_STRUCT hit = {};
    // Copies no more than the record holds; a short hit leaves the rest zeroed.
    size_t length = packet.length < sizeof hit ? packet.length : sizeof hit;
    std::memcpy(&hit, packet.data, length);
    DW_Strip(hit.email, sizeof hit.email);
    DW_Strip(hit.nickname, sizeof hit.nickname);
    DW_Strip(hit.firstName, sizeof hit.firstName);
    DW_Strip(hit.lastName, sizeof hit.lastName);
    return hit;
}

bool IsEmptySearch(const SEARCH_INFO_STRUCT& search)
{
    return search.userNumber == 0 && search.email[0] == '\0' && search.nickname[0] == '\0' &&
           search.firstName[0] == '\0' && search.lastName[0] == '\0';
}

USER_INFO_STRUCT ContactFromRow(const ResultRow& row)
{
    USER_INFO_STRUCT contact = {};
    // The number column is read from at most 14 characters.
    contact.userNumber = static_cast<uint32_t>(ReadDecimal(row.number, 14));
    // A nickname of 0 or 1 characters becomes the number in decimal, e.g. "B" on number 1002 gives
    // "1002".
    if (strnlen(row.nickname, 2) >= 2)
        CopyText(contact.nickname, sizeof contact.nickname, row.nickname, 19);
    else
        std::snprintf(contact.nickname, sizeof contact.nickname, "%lu", static_cast<unsigned long>(contact.userNumber));
    CopyText(contact.email, sizeof contact.email, row.email, 49);
    CopyText(contact.firstName, sizeof contact.firstName, row.firstName, 24);
    CopyText(contact.lastName, sizeof contact.lastName, row.lastName, 24);
    return contact;
}
