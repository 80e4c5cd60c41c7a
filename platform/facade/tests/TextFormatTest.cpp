// Cleaning of network text fields and display of file times.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "facade.h"

namespace {

// One cleaning case: the bytes handed to DW_Strip and the bytes they must become, both as long as
// the width passed.
struct StripCase {
    const char* name;
    std::string field;     // exactly `width` bytes
    std::string expected;  // exactly `width` bytes
};

TEST(DW_Strip, CleansFieldWithinItsWidth)
{
    using namespace std::string_literals;
    // The first case fills width 5 with no NUL, so the last byte must give way to the terminator;
    // the "width 1" case leaves room for nothing but the NUL.
    const StripCase cases[] = {
        {"unterminated full width", "ABCDE"s, "ABCD\0"s},
        {"control characters", "a\tb\r\nc\0\0"s, "a b  c\0\0"s},
        {"trailing blanks", "nick   \0"s, "nick\0\0\0\0"s},
        {"trailing line end", "x\r\n\0"s, "x\0\0\0"s},
        {"garbage after the end", "ab\0zz"s, "ab\0\0\0"s},
        {"only blanks", "    "s, "\0\0\0\0"s},
        {"width 1", "Z"s, "\0"s},
        {"empty", "\0\0\0"s, "\0\0\0"s},
        {"high bytes kept", "\xE9t\xE9\0"s, "\xE9t\xE9\0"s},
        {"inner blanks kept", "a  b\0"s, "a  b\0"s},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.field.size(), c.expected.size());
        // Five guard bytes follow the field, and the width passed is the field's size alone, so
        // any write beyond the width shows up in the guard.
        std::string buffer = c.field + "GUARD";
        DW_Strip(&buffer[0], static_cast<int>(c.field.size()));
        EXPECT_EQ(c.expected, buffer.substr(0, c.field.size()));
        EXPECT_EQ("GUARD", buffer.substr(c.field.size())) << "wrote past the field";
    }
}

TEST(DW_Strip, NothingForNoWidthOrNoField)
{
    // Zero and negative widths must leave the field exactly as it was, and a null field must
    // simply return.
    for (int width : {0, -1}) {
        char field[] = "ab\r";
        DW_Strip(field, width);
        EXPECT_STREQ("ab\r", field) << "width " << width;
    }
    DW_Strip(nullptr, 10);
}

// The UTC file time of a local wall-clock time, converted by the system.
FILETIME FileTimeOfLocal(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    // Passing a null time zone to TzSpecificLocalTimeToSystemTime uses the zone the test runs in,
    // so the local fields given here should come back from DW_FormatFT whatever that zone is.
    SYSTEMTIME local = {year, month, 0, day, hour, minute, second, 0};
    SYSTEMTIME utc;
    FILETIME time = {};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void;
    // after a failure the zeroed time is returned.
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    EXPECT_TRUE(SystemTimeToFileTime(&utc, &time));
    return time;
}

TEST(DW_FormatFT, ShowsLocalTimeAsDateAndTwentyFourHourClock)
{
    // The cases include a leap day, the last second of a year and 13:30, which must show as 13 on
    // a twenty-four-hour clock.
    struct {
        WORD year, month, day, hour, minute, second;
        const char* expected;
    } cases[] = {
        {2001, 2, 3, 4, 5, 6, "02/03/2001 04:05:06"},
        {1999, 12, 31, 23, 59, 59, "12/31/1999 23:59:59"},
        {2000, 2, 29, 0, 0, 0, "02/29/2000 00:00:00"},
        {2024, 7, 15, 13, 30, 0, "07/15/2024 13:30:00"},
    };
    for (const auto& c : cases) {
        char out[DW_FORMAT_FT_SIZE];
        DW_FormatFT(FileTimeOfLocal(c.year, c.month, c.day, c.hour, c.minute, c.second), out);
        EXPECT_STREQ(c.expected, out);
    }
}

TEST(DW_FormatFT, InvalidTimeGivesEmptyText)
{
    char out[DW_FORMAT_FT_SIZE];
    // The buffer is filled with 'x' first, so an empty result proves DW_FormatFT wrote the
    // terminator itself.
    memset(out, 'x', sizeof out);
    // All bits set gives a FILETIME too large for the system to convert to a date.
    DW_FormatFT(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}, out);
    EXPECT_STREQ("", out);
}

}  // namespace
