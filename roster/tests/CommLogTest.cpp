// The bytes of comm logs as the Comm Log dialog reads and rewrites them, and
// the slot table its lists point into. Window-free: also run natively.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommLogRecord.h"
#include "EventBlock.h"
#include "LogEntryTable.h"

namespace {

// A record laid out by hand: length, direction, 3 zeros, FILETIME, text, 4 zeros.
std::string Record(const std::string& text, bool outgoing, uint32_t low, uint32_t announced)
{
    // The first four bytes carry the announced text length as copied from the uint32_t in host
    // byte order, so a test can announce a length that differs from the text it actually appends.
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &announced, 4);
    // The direction byte is 1 for outgoing and 0 for incoming, followed by three zero bytes that
    // pad the head to 8 bytes.
    bytes += std::string(1, outgoing ? '\x01' : '\0') + std::string(3, '\0');
    // The time's low word comes from `low`, and its high word is the same for every record, which
    // is the high word KeepsDirectionAndTime expects back.
    bytes += std::string(reinterpret_cast<const char*>(&low), 4) + std::string("\x22\0\0\0", 4);
    // A record is therefore 16 head bytes, then the text, then 4 zero bytes; for example, "hi\0"
    // makes 23 bytes.
    return bytes + text + std::string(4, '\0');
}

// This overload announces the text's true size, so only the four-argument form can build a record
// whose header does not match its text.
std::string Record(const std::string& text, bool outgoing, uint32_t low)
{
    return Record(text, outgoing, low, static_cast<uint32_t>(text.size()));
}

std::vector<std::string> Texts(const std::vector<LogEntry>& entries)
{
    std::vector<std::string> texts;
    for (const LogEntry& entry : entries)
        texts.push_back(entry.text);
    return texts;
}

// Parsing keeps each record before the first bad one and drops everything after it, including the
// good record behind the over-long one. A record also needs all four trailing zeros, because
// cutting off only the last byte loses it.
TEST(CommLogFile, ReadsRecordsUpToTheFirstBadOne)
{
    const std::string hi = Record(std::string("hi\0", 3), false, 1);
    const std::string yo = Record(std::string("yo\0", 3), true, 2);
    // 2041 text bytes are rejected while 2040 pass, which pins where the length limit lies.
    const std::string huge = Record(std::string(2041, 'x'), false, 3);
    const std::string edge = Record(std::string(2040, 'y'), false, 4);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> texts;
    } cases[] = {
        {"empty", "", {}},
        {"good", hi + yo, {"hi", "yo"}},
        {"text without NUL", Record("bare", true, 5), {"bare"}},
        {"text up to its first NUL", Record(std::string("a\0b", 3), false, 6), {"a"}},
        {"longest text", edge + hi, {std::string(2040, 'y'), "hi"}},
        {"over-long record", hi + huge + yo, {"hi"}},
        {"over-long announced, nothing behind", hi + Record("", false, 7, 0xFFFFFFF0u), {"hi"}},
        {"cut in the head", hi + yo.substr(0, 10), {"hi"}},
        {"cut in the text", hi + yo.substr(0, 17), {"hi"}},
        {"cut in the tail", hi + yo.substr(0, yo.size() - 1), {"hi"}},
    };
    // Each case's name is streamed into the failure message so a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(Texts(ParseCommLog(c.bytes)), c.texts) << c.name;
}

TEST(CommLogFile, KeepsDirectionAndTime)
{
    const std::vector<LogEntry> entries =
        ParseCommLog(Record(std::string("in\0", 3), false, 11) + Record(std::string("out\0", 4), true, 12));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].outgoing);
    EXPECT_TRUE(entries[1].outgoing);
    EXPECT_EQ(entries[1].loggedAt.low, 12u);
    EXPECT_EQ(entries[1].loggedAt.high, 0x22u);
}

// The entry was read from "bare" announced as 4 bytes, and it is rewritten with a NUL appended and
// counted (length 5), with the direction and time unchanged.
TEST(CommLogFile, RewriteCountsTheNulAndKeepsTheTime)
{
    const std::vector<LogEntry> entries = ParseCommLog(Record("bare", true, 5));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(CommLogRecordOf(entries[0]), Record(std::string("bare\0", 5), true, 5));
}

// Removing slot 1 leaves a hole instead of shifting "c" down. at() gives null for both the hole
// and an index past the end, and serialize skips the hole. The next add fills the hole and returns
// index 1, so the count stays at 3.
TEST(LogEntryTable, RemovedSlotsStayEmptyAndAreReusedFirst)
{
    LogEntryTable table;
    for (const char* text : {"a", "b", "c"})
        table.add({false, {1, 0x22}, text});
    table.remove(1);
    EXPECT_EQ(table.at(1), nullptr);
    EXPECT_EQ(table.at(7), nullptr);
    EXPECT_EQ(table.serialize(), Record(std::string("a\0", 2), false, 1) + Record(std::string("c\0", 2), false, 1));
    EXPECT_EQ(table.add({true, {2, 0x22}, "d"}), 1u);
    EXPECT_EQ(table.at(1)->text, "d");
    EXPECT_EQ(table.slotCount(), 3u);
}

// The 20 expected bytes are a fixed four-byte head, 42 as a little-endian word, the two time words
// 3 and 4, and then the text with its NUL.
TEST(EventBlock, LoggedMessageBecomesAMessageBlockWithItsNul)
{
    const std::string block = MessageBlock(42, {3, 4}, "hey");
    const std::string expected("\x24\x04\x04\0"
                               "\x2a\0\0\0"
                               "\x03\0\0\0\x04\0\0\0"
                               "hey\0",
                               20);
    EXPECT_EQ(block, expected);
}

}  // namespace
