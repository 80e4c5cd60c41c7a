// Fixed-width record fields: never read or written past their width, whether
// or not the sender terminated them.
#include "FieldText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FieldText, StopsAtTheNulOrTheWidth)
{
    const char terminated[8] = "Ann";
    EXPECT_EQ("Ann", FieldText(terminated, sizeof terminated));
    // The array overload takes its width from the array size: 4 here, with no NUL at all, so the
    // whole array is the text.
    const char full[4] = {'A', 'n', 'n', 'e'};
    EXPECT_EQ("Anne", FieldText(full));
    // Bytes after the NUL must be ignored.
    const char tail[8] = {'B', 'o', 0, 'X', 'X', 'X', 'X', 'X'};
    EXPECT_EQ("Bo", FieldText(tail));
}

TEST(FieldText, TerminationIsLookedForWithinTheWidthOnly)
{
    const char within[4] = {'a', 'b', 'c', 0};
    const char beyond[5] = {'a', 'b', 'c', 'd', 0};
    EXPECT_TRUE(IsTerminatedText(within, sizeof within));
    // The NUL at index 4 lies just past a width of 4, so it must not count.
    EXPECT_FALSE(IsTerminatedText(beyond, 4));
}

TEST(FieldText, SetFieldTextTruncatesZeroFillsAndTerminates)
{
    const struct {
        std::string text;
        const char* expected;  // all 6 bytes of the field
    } cases[] = {
        {"", "\0\0\0\0\0\0"},
        {"abc", "abc\0\0\0"},
        {"abcde", "abcde\0"},
        {"abcdefgh", "abcde\0"},
    };
    for (const auto& c : cases) {
        char field[8];
        // The array is 8 bytes but the width given is 6; a 'Z' still at index 6 shows nothing was
        // written past it.
        std::memset(field, 'Z', sizeof field);
        SetFieldText(field, 6, c.text);
        EXPECT_EQ(0, std::memcmp(field, c.expected, 6)) << c.text;
        EXPECT_EQ('Z', field[6]) << "wrote past the width for " << c.text;
    }
}

}  // namespace
