// The wizards' checks and their reading of typed numbers and server replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WizardFields.h"
#include "codes.h"

namespace {

// ReadDecimal reads at most maxChars characters, spaces included, so "  12" with 3 reads "  1" and
// gives 1. "1234567890" with 9 stops before the final 0. Leading spaces and one sign are accepted,
// and reading ends at the first non-digit. Text with no digits, including empty text, gives 0.
TEST(ReadDecimal, ReadsLikeTextToInteger)
{
    struct Case {
        const char* text;
        size_t maxChars;
        long expected;
    };
    const Case cases[] = {
        {"12345", 9, 12345},
        {"  42", 9, 42},
        {"-7", 9, -7},
        {"+8", 9, 8},
        {"90210abc", 9, 90210},
        {"abc", 9, 0},
        {"", 9, 0},
        {"0", 9, 0},
        {"1234567890", 9, 123456789},
        {"  12", 3, 1},
        {"4294967295", 14, static_cast<long>(4294967295UL)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ReadDecimal(c.text, c.maxChars)) << '"' << c.text << "\" " << c.maxChars;
}

// Both checks report only their first failure. A mismatch outranks a short password, so
// "abc"/"abd" reports the mismatch. Equal empty passwords count as matching and fail on length.
// Case is ignored, so "secret"/"SeCrEt" passes. The existing-account check never looks at zip or
// area, and its length message is worded differently, as the expected strings keep.
TEST(AccountChecks, FirstFailureInOrder)
{
    struct Case {
        const char* password;
        const char* verify;
        long zip, area;
        const char* newAccount;
        const char* existing;
    };
    const char* mismatch = "Your passwords do not match.";
    const Case cases[] = {
        {"secret", "SeCrEt", 90210, 310, nullptr, nullptr},
        {"secret", "secreT1", 90210, 310, mismatch, mismatch},
        {"abc", "abc", 90210, 310, "Your passwords needs to be at least 4 characters.",
         "Your password needs to be at least 4 characters."},
        {"abc", "abd", 0, 0, mismatch, mismatch},
        {"abcd", "abcd", 0, 310, "Please fill in the Zip Code and Area Code.", nullptr},
        {"abcd", "abcd", 90210, 0, "Please fill in the Zip Code and Area Code.", nullptr},
        {"", "", 0, 0, "Your passwords needs to be at least 4 characters.",
         "Your password needs to be at least 4 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.verify);
        // A new account also needs both zip and area to be nonzero, and that is checked only after
        // the password passes.
        const char* got = CheckNewAccount(c.password, c.verify, c.zip, c.area);
        EXPECT_STREQ(c.newAccount, got);
        EXPECT_STREQ(c.existing, CheckExistingAccount(c.password, c.verify));
    }
}

// Bytes past `length` are left as 0xAA, so any zero a reader returns beyond the payload comes from
// the reader itself, not from this packet.
PACKET_DATA Packet(uint16_t type, const void* payload, uint16_t length)
{
    PACKET_DATA packet;
    std::memset(&packet, 0xAA, sizeof packet);  // stale bytes a short reply must not show
    packet.type = type;
    packet.length = length;
    std::memcpy(packet.data, payload, length);
    return packet;
}

TEST(SignupReplyNumber, ShortRepliesMeanFailure)
{
    // In little-endian order, 0x39 and 0x30 form 0x3039, which is 12345.
    const unsigned char number[4] = {0x39, 0x30, 0, 0};  // 12345
    // Any length from 0 to 3 is too short for the four-byte number, and the reply must then read
    // as 0 rather than as a partial value.
    for (uint16_t length = 0; length < 4; ++length)
        EXPECT_EQ(0u, SignupReplyNumber(Packet(SERVER_SIGNUP, number, length))) << length;
    EXPECT_EQ(12345u, SignupReplyNumber(Packet(SERVER_SIGNUP, number, 4)));
}

TEST(ReadSearchHit, EveryTextEndsInsideItsField)
{
    SEARCH_INFO_STRUCT full;
    // Every byte is 'x', so no text carries its own terminator and the reader must place one
    // inside each field.
    std::memset(&full, 'x', sizeof full);
    full.userNumber = 77;
    SEARCH_INFO_STRUCT hit = ReadSearchHit(Packet(SERVER_SEARCH_RESULT, &full, sizeof full));
    EXPECT_EQ(77u, hit.userNumber);
    EXPECT_EQ(std::string(50, 'x'), hit.email);
    EXPECT_EQ(std::string(20, 'x'), hit.nickname);
    EXPECT_EQ(std::string(25, 'x'), hit.firstName);
    EXPECT_EQ(std::string(25, 'x'), hit.lastName);
}

TEST(ReadSearchHit, ShortHitReadsZerosWhereBytesAreMissing)
{
    SEARCH_INFO_STRUCT sent = {};
    sent.userNumber = 0x00070005;
    std::strcpy(sent.email, "a@b.c");
    std::strcpy(sent.nickname, "nick");
    // The reply stops three bytes into nickname, so firstName and lastName never arrive at all.
    const uint16_t upToNickname = offsetof(SEARCH_INFO_STRUCT, nickname) + 3;
    SEARCH_INFO_STRUCT hit = ReadSearchHit(Packet(SERVER_SEARCH_RESULT, &sent, upToNickname));
    EXPECT_EQ(0x00070005u, hit.userNumber);
    EXPECT_STREQ("a@b.c", hit.email);
    EXPECT_STREQ("nic", hit.nickname);
    EXPECT_STREQ("", hit.firstName);
    EXPECT_STREQ("", hit.lastName);
    // With only two bytes of the number present, only the low half 0x0005 is read. The missing
    // 0x0007 becomes zero, not 0xAA.
    EXPECT_EQ(5u, ReadSearchHit(Packet(SERVER_SEARCH_RESULT, &sent, 2)).userNumber) << "only the two bytes that came";
}

TEST(IsEmptySearch, AnyFieldOrNumberCounts)
{
    // A zeroed search is empty. A nonzero number or any text with a first character makes it a
    // real search.
    SEARCH_INFO_STRUCT search = {};
    EXPECT_TRUE(IsEmptySearch(search));
    search.userNumber = 1;
    EXPECT_FALSE(IsEmptySearch(search));
    search = {};
    search.lastName[0] = 'L';
    EXPECT_FALSE(IsEmptySearch(search));
}

TEST(ContactFromRow, FieldsWithinTheirLimits)
{
    const std::string longText(80, 'y');
    struct Case {
        ResultRow row;
        uint32_t number;
        const char* nickname;
        size_t emailLength, nameLength;
    };
    // The nickname falls back to the number text when it has fewer than two characters ("B" and ""
    // both give the number). The 80-character texts are cut to 19, 49 and 24 characters. Only the
    // first 14 digits of "123456789012345" are read, and that value is then kept modulo 2^32.
    const Case cases[] = {
        {{"1234", "a@b.c", "Bob", "Rob", "Ert"}, 1234, "Bob", 5, 3},
        {{"99", "", "B", "", ""}, 99, "99", 0, 0},
        {{"98", "", "", "", ""}, 98, "98", 0, 0},
        {{"7", longText.c_str(), longText.c_str(), longText.c_str(), longText.c_str()},
         7,
         "yyyyyyyyyyyyyyyyyyy",
         49,
         24},
        {{"123456789012345", "", "Al", "", ""}, static_cast<uint32_t>(12345678901234ULL), "Al", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.number);
        USER_INFO_STRUCT contact = ContactFromRow(c.row);
        EXPECT_EQ(c.number, contact.userNumber);
        EXPECT_STREQ(c.nickname, contact.nickname);
        EXPECT_EQ(c.emailLength, std::strlen(contact.email));
        EXPECT_EQ(c.nameLength, std::strlen(contact.firstName));
        EXPECT_EQ(c.nameLength, std::strlen(contact.lastName));
        // A contact built from a row never carries a password.
        EXPECT_EQ(0, contact.password[0]);
    }
}

}  // namespace
