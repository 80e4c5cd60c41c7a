// The typed NUV# and line breaks for edit boxes.
#include "MessageText.h"

#include <gtest/gtest.h>

namespace {

// Valid input is 1 through 4294967295, with only surrounding spaces allowed. Zero, overflow past
// 32 bits, signs, inner spaces and trailing letters are all rejected.
TEST(ParseUserNumber, Table)
{
    const struct {
        const char* typed;
        bool valid;
        uint32_t number;
    } cases[] = {
        {"1234", true, 1234},
        {"  98765 ", true, 98765},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"99999999999999999999", false, 0},
        {"0", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"12a", false, 0},
        {"-5", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        uint32_t number = 0;
        EXPECT_EQ(c.valid, ParseUserNumber(c.typed, &number));
        // On failure the output number is not checked, so the test makes no promise about it.
        if (c.valid) {
            EXPECT_EQ(c.number, number);
        }
    }
}

// Only lone line feeds gain a carriage return; existing CRLF pairs are kept as they are, and empty
// text stays empty.
TEST(ToEditLines, BareLineFeedsGetTheirReturn)
{
    const struct {
        const char* text;
        const char* lines;
    } cases[] = {
        {"one\ntwo", "one\r\ntwo"}, {"one\r\ntwo", "one\r\ntwo"}, {"\n\n", "\r\n\r\n"},
        {"end\n", "end\r\n"},       {"no breaks", "no breaks"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines, ToEditLines(c.text)) << c.text;
}

}  // namespace
