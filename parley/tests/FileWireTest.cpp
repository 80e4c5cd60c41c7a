// The file transfer's byte rules: payloads, received names, list files and
// the display texts, with layouts computed by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileListFormat.h"
#include "FileTexts.h"
#include "FileWire.h"
#include "ReceivedName.h"
#include "records.h"

namespace {

// Zeroing first leaves every byte past the copied name at zero, so the name stays terminated only
// if it is shorter than the name field; the size goes in the low size word only.
FindData DataNamed(const std::string& name, uint32_t size)
{
    FindData data = {};
    WriteLe32(data.bytes + FIND_SIZE_LOW_OFFSET, size);
    std::memcpy(data.bytes + FIND_NAME_OFFSET, name.data(), name.size());
    return data;
}

TEST(FileOffer, PayloadIsNumbersTextNulAndFourIdleBytes)
{
    // Expected layout: total 0x01020304 as four little-endian bytes, count 3 as four more, the
    // text "hi", its NUL, then four zero bytes, 15 in all.
    const std::string payload = BuildOfferPayload(0x01020304, 3, "hi");
    EXPECT_EQ(std::string("\x04\x03\x02\x01\x03\0\0\0hi\0\0\0\0\0", 15), payload);
    // Two text bytes plus 13 fixed ones: 8 for the two numbers, 1 NUL and 4 trailing zeros.
    EXPECT_EQ(2u + 13u, payload.size());

    EventHeader header = {};
    // The block is a raw header whose length covers exactly the payload, followed by that payload,
    // as ParseOfferBlock expects to read it.
    header.length = static_cast<uint16_t>(payload.size());
    const std::string block = std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
    OfferSummary offer;
    ASSERT_TRUE(ParseOfferBlock(block.data(), block.size(), &offer));
    EXPECT_EQ(0x01020304u, offer.totalBytes);
    EXPECT_EQ(3u, offer.fileCount);
    EXPECT_EQ("hi", offer.description);
}

TEST(FileOffer, ShortOrUnterminatedBlocksAreBoundedByWhatIsHeld)
{
    EventHeader header = {};
    header.length = 2000;  // claims more than arrives
    std::string block = std::string(reinterpret_cast<const char*>(&header), sizeof header);
    OfferSummary offer;
    // The header alone claims 2000 payload bytes but none are held, and 3 bytes cannot even hold
    // the header, so both parses fail.
    EXPECT_FALSE(ParseOfferBlock(block.data(), block.size(), &offer));
    EXPECT_FALSE(ParseOfferBlock(block.data(), 3, &offer));
    // Eight zero bytes give a total and count of zero; the text has no NUL, so the parse must stop
    // at the end of what is held and keep "abc".
    block += std::string(8, '\0') + "abc";  // no NUL
    ASSERT_TRUE(ParseOfferBlock(block.data(), block.size(), &offer));
    EXPECT_EQ("abc", offer.description);
}

TEST(FindDataWire, NamesAreTerminatedWithinTheirFieldsAndSizeIsLowPart)
{
    // Filling with 'x' leaves no NUL anywhere, so the name must be cut inside its field, as the
    // next checks expect.
    std::string payload(FIND_DATA_SIZE, 'x');
    WriteLe32(&payload[FIND_SIZE_LOW_OFFSET], 2040);
    FindData data;
    // One byte short of a full find record is refused.
    EXPECT_FALSE(ParseFindData(payload.data(), FIND_DATA_SIZE - 1, &data));
    ASSERT_TRUE(ParseFindData(payload.data(), payload.size(), &data));
    // The name keeps FIND_NAME_SIZE - 1 characters, leaving room for the terminator within the
    // field.
    EXPECT_EQ(std::string(FIND_NAME_SIZE - 1, 'x'), FindDataName(data));
    EXPECT_EQ(2040u, FindDataSizeLow(data));
}

TEST(FindDataWire, StartOfTransferRoundTrips)
{
    const FindData first = DataNamed("a.txt", 77);
    // The start payload is the total and count as little-endian words, then the find record.
    const std::string payload = BuildStartPayload(500, 2, first);
    ASSERT_EQ(328u, payload.size());
    // 500 is 0x1F4, so its bytes are F4 01 00 00, followed by count 2 as 02 00 00 00.
    EXPECT_EQ(std::string("\xF4\x01\0\0\x02\0\0\0", 8), payload.substr(0, 8));
    uint32_t total = 0, count = 0;
    FindData parsed;
    // One byte short of the full 328 is refused.
    EXPECT_FALSE(ParseStartPayload(payload.data(), 327, &total, &count, &parsed));
    ASSERT_TRUE(ParseStartPayload(payload.data(), payload.size(), &total, &count, &parsed));
    EXPECT_EQ(500u, total);
    EXPECT_EQ(2u, count);
    EXPECT_EQ("a.txt", FindDataName(parsed));
    EXPECT_EQ(77u, FindDataSizeLow(parsed));
}

TEST(FileErrorWire, CodeIsFourLittleEndianBytes)
{
    // The error code is sent as a little-endian 32-bit word; FILE_ERROR_CREATE is expected as 10.
    EXPECT_EQ(std::string("\x0A\0\0\0", 4), BuildErrorPayload(FILE_ERROR_CREATE));
    uint32_t code = 0;
    // Two bytes cannot hold the code, so the parse fails.
    EXPECT_FALSE(ParseErrorPayload("\x0A\0", 2, &code));
    ASSERT_TRUE(ParseErrorPayload("\x0A\0\0\0", 4, &code));
    EXPECT_EQ(10u, code);
}

TEST(ReceivedName, NeverLeadsOutOfTheSaveFolder)
{
    struct Case {
        const char* sent;
        NameVerdict verdict;
        const char* kept;
    };
    // Paths, drive prefixes, UNC prefixes and colon streams are cut down to their last part; bare
    // dot names, blank names and reserved device names, in any case and even with an extension,
    // are refused, while "..foo", COM10 and console.txt pass unchanged.
    const Case cases[] = {
        {"report.txt", NameVerdict::Safe, "report.txt"},
        {"..foo", NameVerdict::Safe, "..foo"},
        {"..\\evil.txt", NameVerdict::Cleaned, "evil.txt"},
        {"../../evil.txt", NameVerdict::Cleaned, "evil.txt"},
        {"c:\\windows\\win.ini", NameVerdict::Cleaned, "win.ini"},
        {"c:evil.txt", NameVerdict::Cleaned, "evil.txt"},
        {"\\\\server\\share\\x.bin", NameVerdict::Cleaned, "x.bin"},
        {"stream.txt:hidden", NameVerdict::Cleaned, "hidden"},
        {"", NameVerdict::Refused, ""},
        {"..", NameVerdict::Refused, ""},
        {".", NameVerdict::Refused, ""},
        {"..\\", NameVerdict::Refused, ""},
        {"dir\\..", NameVerdict::Refused, ""},
        {" . ", NameVerdict::Refused, ""},
        {"CON", NameVerdict::Refused, ""},
        {"nul.txt", NameVerdict::Refused, ""},
        {"Com1", NameVerdict::Refused, ""},
        {"lpt9.doc", NameVerdict::Refused, ""},
        {"aux .x", NameVerdict::Refused, ""},
        {"COM10", NameVerdict::Safe, "COM10"},
        {"console.txt", NameVerdict::Safe, "console.txt"},
    };
    for (const Case& c : cases) {
        // Starting from "unset" checks that the kept name is written on every verdict, cleared to
        // empty when refused.
        std::string kept = "unset";
        EXPECT_EQ(c.verdict, CleanReceivedName(c.sent, &kept)) << c.sent;
        EXPECT_EQ(c.kept, kept) << c.sent;
    }
}

// The folder under "Received Files" and the settings key come from the
// sender; a nick that is no plain name must reach neither a path nor a key.
TEST(ReceivedName, SenderFoldersAndKeysTakeNoShapeFromTheNick)
{
    struct Case {
        const char* nick;
        const char* folder;
        bool legacyKey;  // an earlier version's key under this nick is still read
    };
    // Any nick that is not a plain name falls back to "NUV#" plus the sender number; 32 characters
    // still count as plain but 34 do not.
    const Case cases[] = {
        {"Alice", "Alice", true},
        {"Mr. Frag-99 (x)", "Mr. Frag-99 (x)", true},
        {"..", "NUV#4321", false},
        {".", "NUV#4321", false},
        {"...hidden", "NUV#4321", false},
        {"trailing.", "NUV#4321", false},
        {" spaced", "NUV#4321", false},
        {"", "NUV#4321", false},
        {"C:", "NUV#4321", false},
        {"C:\\Windows", "NUV#4321", false},
        {"\\\\host\\share", "NUV#4321", false},
        {"/etc", "NUV#4321", false},
        {"..\\..", "NUV#4321", false},
        {"NUL", "NUV#4321", false},
        {"com1", "NUV#4321", false},
        {"Lpt3.txt", "NUV#4321", false},
        {"a*b", "NUV#4321", false},
        {"what?", "NUV#4321", false},
        {"a|b", "NUV#4321", false},
        {"a\"b", "NUV#4321", false},
        {"x<y>", "NUV#4321", false},
        {"key=value", "NUV#4321", false},
        {"[Xfer]", "NUV#4321", false},
        {";comment", "NUV#4321", false},
        {"tab\there", "NUV#4321", false},
        {"\xE9t\xE9", "NUV#4321", false},
        {"0123456789012345678901234567890123", "NUV#4321", false},
        {"01234567890123456789012345678901", "01234567890123456789012345678901", true},
        // Plain names, but parley's own keys: they must never be read as folders.
        {"LastPath", "LastPath", false},
        {"lastlistfile", "lastlistfile", false},
        {"LastListPath", "LastListPath", false},
        {"SAdd", "SAdd", false},
        {"sload", "sload", false},
        {"SaveTo1001", "SaveTo1001", false},
    };
    for (const Case& c : cases) {
        // 4321 is the sender number that the fallback folder name carries.
        EXPECT_EQ(c.folder, SenderFolderName(c.nick, 4321)) << c.nick;
        // A legacy key is read only for plain nicks that are not among parley's own settings keys.
        EXPECT_EQ(c.legacyKey, IsLegacyFolderKey(c.nick)) << c.nick;
    }
    // The key is "SaveTo" plus the decimal sender number, up to the largest 32-bit value.
    EXPECT_EQ("SaveTo4321", SaveFolderKey(4321));
    EXPECT_EQ("SaveTo4294967295", SaveFolderKey(4294967295UL));
}

TEST(ReceivedName, NumberedNamesKeepTheExtension)
{
    // Number 1 leaves the name as is; higher numbers go in parentheses before the last dot, and a
    // name whose only dot leads it counts as having no extension.
    EXPECT_EQ("map.bsp", NumberedName("map.bsp", 1));
    EXPECT_EQ("map (2).bsp", NumberedName("map.bsp", 2));
    EXPECT_EQ("map.tar (12).gz", NumberedName("map.tar.gz", 12));
    EXPECT_EQ("README (3)", NumberedName("README", 3));
    EXPECT_EQ(".profile (2)", NumberedName(".profile", 2));
}

TEST(FileTexts, SizesInBothModes)
{
    struct Case {
        uint32_t bytes;
        const char* plain;
        const char* column;
    };
    // Plain mode shows bytes below 1024, KB with two decimals up to exactly 1048576 (hence
    // "1024.00KB"), then MB; for example 1263616 / 1048576 is about 1.205, shown as 1.21MB.
    const Case cases[] = {
        {0, "0 bytes", "0KB"},
        {1000, "1000 bytes", "1KB"},
        {1023, "1023 bytes", "1KB"},
        {1536, "1.50KB", "2KB"},
        {1048576, "1024.00KB", "1,024KB"},
        {1048577, "1.00MB", "1,024KB"},
        {1263616, "1.21MB", "1,234KB"},
        {4294967295u, "4096.00MB", "4,194,304KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plain, FormatSize(c.bytes, SizeMode::Plain)) << c.bytes;
        EXPECT_EQ(c.column, FormatSize(c.bytes, SizeMode::Column)) << c.bytes;
    }
}

TEST(FileTexts, ClockIsTwelveHourWithPaddedMinutesAndSeconds)
{
    // The arguments run month, day, year, hour, minute, second: hour 17 shows as 5 PM, hour 0 as
    // 12 AM and hour 12 as 12 PM, with only minutes and seconds padded to two digits.
    EXPECT_EQ("6/13/1998 5:03:31 PM", FormatClockTime(6, 13, 1998, 17, 3, 31));
    EXPECT_EQ("1/2/2000 12:00:09 AM", FormatClockTime(1, 2, 2000, 0, 0, 9));
    EXPECT_EQ("12/31/1999 12:59:59 PM", FormatClockTime(12, 31, 1999, 12, 59, 59));
    EXPECT_EQ("3/4/2001 11:10:00 AM", FormatClockTime(3, 4, 2001, 11, 10, 0));
}

TEST(FileTexts, TypeNameFromExtension)
{
    // Only the text after the last dot is used, upper-cased, before " File"; no extension or an
    // empty one gives plain "File".
    EXPECT_EQ("TXT File", TypeNameFromExtension("a.txt"));
    EXPECT_EQ("GZ File", TypeNameFromExtension("a.tar.gz"));
    EXPECT_EQ("File", TypeNameFromExtension("README"));
    EXPECT_EQ("File", TypeNameFromExtension("trailing."));
}

TEST(QflFile, NameDecidesInAnyCase)
{
    // Only a ".qfl" suffix in any case decides, so ".qfl" alone counts while "aqfl" and
    // "a.qfl.txt" do not.
    for (const char* name : {"a.qfl", "A.QFL", "list.QfL", ".qfl"})
        EXPECT_TRUE(IsQflName(name)) << name;
    for (const char* name : {"a.txt", "qfl", "a.qfl.txt", "aqfl"})
        EXPECT_FALSE(IsQflName(name)) << name;
}

TEST(QflFile, HeaderHoldsSignatureAndBoundedDescription)
{
    // The header is always QFL_HEADER_SIZE bytes: a four-byte signature, the NUL-terminated
    // description, then zero fill.
    const std::string header = BuildQflHeader("desc");
    ASSERT_EQ(QFL_HEADER_SIZE, header.size());
    EXPECT_EQ(std::string("\x01\x01\0\0desc\0", 9), header.substr(0, 9));
    EXPECT_EQ(std::string(QFL_HEADER_SIZE - 8, '\0'), header.substr(8));
    std::string description;
    ASSERT_TRUE(ParseQflHeader(header.data(), header.size(), &description));
    EXPECT_EQ("desc", description);

    // A description longer than QFL_DESCRIPTION_LIMIT is cut to that limit so the header keeps its
    // fixed size.
    const std::string longest = BuildQflHeader(std::string(2000, 'd'));
    ASSERT_EQ(QFL_HEADER_SIZE, longest.size());
    ASSERT_TRUE(ParseQflHeader(longest.data(), longest.size(), &description));
    EXPECT_EQ(std::string(QFL_DESCRIPTION_LIMIT, 'd'), description);

    // A truncated header and a changed first signature byte are both refused.
    EXPECT_FALSE(ParseQflHeader(header.data(), header.size() - 1, &description));
    std::string wrong = header;
    wrong[0] = '\x02';
    EXPECT_FALSE(ParseQflHeader(wrong.data(), wrong.size(), &description));
}

TEST(ListLines, EveryLineEndingEndsALine)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // A line longer than LIST_LINE_LIMIT is cut at the limit, and the bytes past it come back as a
    // further line, as the last case expects.
    const std::string longLine(LIST_LINE_LIMIT + 5, 'p');
    // ListLine joins folder and name into one line; a lone \n or \r, or \r\n, each end a line,
    // empty lines are dropped, and a last line without an ending is still returned.
    const Case cases[] = {
        {ListLine("c:\\a\\", "x.txt") + ListLine("c:\\b\\", "y.txt"), {"c:\\a\\x.txt", "c:\\b\\y.txt"}},
        {"c:\\one\nc:\\two\nc:\\three", {"c:\\one", "c:\\two", "c:\\three"}},
        {"c:\\one\rc:\\two\r\n", {"c:\\one", "c:\\two"}},
        {"a\r\n\r\nb\n\nc", {"a", "b", "c"}},
        {"", {}},
        {longLine + "\r\n", {std::string(LIST_LINE_LIMIT, 'p'), "pppp"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, SplitListLines(c.bytes)) << c.bytes;
}

}  // namespace
