// The patcher's window-free parts: the server list, the message framing and
// the Winsock error names.
#include <gtest/gtest.h>

#include "PatchFrames.h"
#include "ServerList.h"
#include "winsock_errors.h"

// The names are the first, third and fifth lines and so on. CR before LF is stripped, and a last
// name with no host line, as in "Odd one", still counts.
TEST(ServerList, NamesAreTheFirstLineOfEachPair)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"Main\npatch.example\nBackup\n10.0.0.2\n", {"Main", "Backup"}},
        {"Main\r\npatch.example\r\nBackup\r\n10.0.0.2", {"Main", "Backup"}},
        {"Odd one\n", {"Odd one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverListNames(c.text), c.names) << c.text;
}

// Matching ignores case, so "BACKUP" and "backup" both find the line after "Backup". A name that
// is not found gives the fallback.
TEST(ServerList, HostFollowsTheNameInAnyCase)
{
    const std::string list = "Main Site\r\npatch.example\r\nBackup\r\n10.0.0.2\r\n";
    struct Case {
        const char* name;
        const char* host;
    } cases[] = {
        {"Main Site", "patch.example"},
        {"BACKUP", "10.0.0.2"},
        {"backup", "10.0.0.2"},
        {"Elsewhere", "fallback.example"},
        {"10.0.0.2", "fallback.example"},   // the last line has nothing after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverListHost(list, c.name, "fallback.example"), c.host) << c.name;
}

// The 200-character line keeps its first 149 characters. The other 51 are dropped rather than
// becoming a line, so the cut name still finds "host".
TEST(ServerList, LinesAreCutAt149Characters)
{
    std::string longName(200, 'n');
    std::vector<std::string> lines = serverListLines(longName + "\nhost\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(149, 'n'));
    EXPECT_EQ(serverListHost(longName + "\nhost\n", std::string(149, 'n'), "x"), "host");
}

// A frame is a little-endian 16-bit type, then a 16-bit payload length, then the payload. 1065 is
// 0x0429, and the four-byte build 37 follows.
TEST(PatchFrames, VersionMessageBytes)
{
    uint32_t build = kPatcherBuild;
    std::vector<uint8_t> expected = {0x29, 0x04, 0x04, 0x00, 37, 0, 0, 0};
    EXPECT_EQ(patchFrame(1065, &build, sizeof build), expected);
    EXPECT_EQ(patchFrame(1080, nullptr, 0), (std::vector<uint8_t>{0x38, 0x04, 0, 0}));
}

namespace {

// Writes into the free area and then reports the count. The ASSERT_LE leaves the helper before a
// copy that would overrun the area.
void feed(PatchFrameBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    ASSERT_LE(bytes.size(), buffer.freeSpace());
    std::copy(bytes.begin(), bytes.end(), buffer.freeArea());
    buffer.added(bytes.size());
}

}  // namespace

TEST(PatchFrames, SizeArrivingWithTheEndOfAnotherMessage)
{
    PatchFrameBuffer buffer;
    feed(buffer, {0x2e, 0x04, 0x03});   // 1070, half its header
    PatchFrame frame;
    EXPECT_FALSE(buffer.next(frame));
    // The 0x00 completes the length 3. After "abc" comes 0x0442 = 1090 with four payload bytes,
    // and the single 0x99 is left as the start of the next header.
    feed(buffer, {0x00, 'a', 'b', 'c', 0x42, 0x04, 0x04, 0x00, 0x00, 0x00, 0x10, 0x00, 0x99});
    ASSERT_TRUE(buffer.next(frame));
    EXPECT_EQ(frame.type, 1070);
    EXPECT_EQ(frame.payload.size(), 3u);
    ASSERT_TRUE(buffer.next(frame));
    EXPECT_EQ(frame.type, 1090);
    EXPECT_EQ(frame.payload, (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x00}));   // 1,048,576
    EXPECT_FALSE(buffer.next(frame));
    EXPECT_EQ(buffer.freeSpace(), kPatchAreaSize - 1);
}

TEST(PatchFrames, MessageTooLongForTheAreaIsDropped)
{
    PatchFrameBuffer buffer;
    feed(buffer, {0x2e, 0x04, 0xfd, 0x07});   // announces 2045 bytes: 2049 with the header
    PatchFrame frame;
    EXPECT_FALSE(buffer.next(frame));
    EXPECT_EQ(buffer.freeSpace(), kPatchAreaSize);
    // The oversized header was discarded, so these bytes are read as a fresh header: 0x0433 = 1075
    // with no payload.
    feed(buffer, {0x33, 0x04, 0x00, 0x00});
    ASSERT_TRUE(buffer.next(frame));
    EXPECT_EQ(frame.type, 1075);
}

TEST(WinsockErrorName, KnownBareAndUnknownCodes)
{
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {10004, "WSAEINTR (Interrupted function call.)"},
        {11004, "WSANO_DATA (Valid name, no data record of requested type.)"},
        {10061, "WSAECONNREFUSED (Connection refused.)"},
        {10009, "WSAEBADF"},
        {10071, "WSAEREMOTE"},
        {0, "Undefined Error Code"},
        {10005, "Undefined Error Code"},
        {11005, "Undefined Error Code"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(WinsockErrorText(c.code), c.name) << c.code;
}
