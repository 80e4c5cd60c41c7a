// The relay request and the reading of received blocks, byte for byte.
#include "MessageWire.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Checks the wire helpers against bytes laid out by hand. BuildRelayRequest puts a four-byte
// addressee in front of the exact block that BuildMessageBlock makes. NextMessageStamp gives each
// message of a run a stamp above the last one. ReadMessageBlock turns a 16-byte header plus
// payload back into type, sender, time and text. Every multi-byte field is little-endian, and the
// 16-bit length counts the text's terminating NUL. The tests also pin down the text limit, a read
// that refuses announced lengths over 2000, and a null block.
TEST(RelayRequest, LayoutByHand)
{
    // The header is a 16-bit event type and length, a 32-bit sender, then the stamp as two 32-bit
    // words. The length 3 counts the NUL after "hi". The s suffix applies to the whole
    // concatenated literal, so its embedded zero bytes stay in the string.
    const std::string expected = "\x04\x03\x02\x01"  // addressee 0x01020304
                                 "\x24\x04"          // 1060, message
                                 "\x03\x00"          // "hi" and its NUL
                                 "\xD2\x04\x00\x00"  // sender 1234
                                 "\x44\x33\x22\x11"  // the sender's stamp, low word
                                 "\x88\x77\x66\x01"  // and high word
                                 "hi\0"s;
    // The low word comes first, matching its place in the expected bytes.
    const FILETIME_RAW stamp = {0x11223344, 0x01667788};
    EXPECT_EQ(expected, BuildRelayRequest(0x01020304, 1234, stamp, "hi"));
    // The direct road carries the very block the server gets.
    EXPECT_EQ(expected.substr(4), BuildMessageBlock(1234, stamp, "hi"));
}

TEST(MessageStamp, EveryMessageOfARunHasItsOwn)
{
    // Each case gives the clock reading, the previous stamp and the stamp expected. A reading
    // later than the last stamp is taken as is; otherwise the result is the last stamp plus one.
    // So {0xFFFFFFFF,7} plus one carries to {0,8}.
    const struct {
        const char* name;
        FILETIME_RAW now, last, expected;
    } cases[] = {
        {"first message", {500, 7}, {0, 0}, {500, 7}},
        {"clock moved on", {900, 7}, {500, 7}, {900, 7}},
        {"same tick", {500, 7}, {500, 7}, {501, 7}},
        {"clock went back", {100, 7}, {500, 7}, {501, 7}},
        {"carry into the high word", {5, 7}, {0xFFFFFFFF, 7}, {0, 8}},
    };
    for (const auto& c : cases) {
        const FILETIME_RAW next = NextMessageStamp(c.now, c.last);
        // Streaming the case name into the failure message shows which case failed.
        EXPECT_EQ(c.expected.low, next.low) << c.name;
        EXPECT_EQ(c.expected.high, next.high) << c.name;
    }
}

TEST(RelayRequest, TextMustFitOneEvent)
{
    // MESSAGE_MAX_TEXT characters plus the NUL make the 2000-byte payload that the size check adds
    // to the 4-byte addressee and the 16-byte header.
    const std::string longest(MESSAGE_MAX_TEXT, 'x');
    const std::string request = BuildRelayRequest(7, 8, FILETIME_RAW{1, 2}, longest);
    ASSERT_EQ(4u + 16u + 2000u, request.size());
    // The length field follows the addressee (4 bytes) and the event type (2 bytes), so it sits at
    // offsets 6 and 7, low byte first.
    EXPECT_EQ('\xD0', request[6]);  // 2000 = 0x07D0
    EXPECT_EQ('\x07', request[7]);
    EXPECT_EQ('\0', request.back());
    // One character more makes both builders return an empty string instead of a block.
    EXPECT_TRUE(BuildRelayRequest(7, 8, FILETIME_RAW{1, 2}, longest + "x").empty());
    EXPECT_TRUE(BuildMessageBlock(8, FILETIME_RAW{1, 2}, longest + "x").empty());
}

// The header is copied in raw, and its length is set apart from the payload, so a case can
// announce more or fewer bytes than follow. The payload starts at sizeof(EventHeader).
std::string Block(uint16_t type, uint16_t length, const std::string& payload)
{
    std::string block(sizeof(EventHeader), '\0');
    EventHeader header = {type, length, 0xA1B2C3D4, {0x11223344, 0x01D00000}};
    memcpy(&block[0], &header, sizeof header);
    return block + payload;
}

// readable and text are what ReadMessageBlock must report for a block that announces length over
// payload.
struct ReadCase {
    const char* name;
    uint16_t length;
    std::string payload;
    bool readable;
    std::string text;
};

TEST(ReadMessageBlock, TextStaysWithinTheAnnouncedLength)
{
    // Text ends at the first NUL or at the announced length, whichever comes first: "helloXYZ"
    // with length 5 gives "hello". Lengths up to 2000 are read. 2001 and above give unreadable
    // with empty text, even when only two bytes follow, as in the 0xFFFF case.
    const ReadCase cases[] = {
        {"terminated", 6, "hello\0"s, true, "hello"},
        {"unterminated, bytes beyond", 5, "helloXYZ\0"s, true, "hello"},
        {"NUL before the end", 10, "ab\0cdefgh\0"s, true, "ab"},
        {"empty payload", 0, "\0"s, true, ""},
        {"largest stored length", 2000, std::string(1999, 'm') + '\0', true, std::string(1999, 'm')},
        {"over the bound", 2001, std::string(2001, 'm'), false, ""},
        {"far over the bound", 0xFFFF, "x\0"s, false, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string block = Block(1060, c.length, c.payload);
        const ReceivedMessage message = ReadMessageBlock(block.data());
        EXPECT_EQ(c.readable, message.readable);
        EXPECT_EQ(c.text, message.text);
    }
}

TEST(ReadMessageBlock, HeaderFields)
{
    // Type 1340 is not the message type 1060, yet the header fields come back all the same.
    const std::string block = Block(1340, 3, "ok\0"s);
    const ReceivedMessage message = ReadMessageBlock(block.data());
    EXPECT_EQ(1340, message.type);
    EXPECT_EQ(0xA1B2C3D4u, message.sender);
    EXPECT_EQ(0x11223344u, message.time.low);
    EXPECT_EQ(0x01D00000u, message.time.high);
}

TEST(ReadMessageBlock, NoBlock)
{
    // A null block reads as unreadable.
    EXPECT_FALSE(ReadMessageBlock(nullptr).readable);
}

}  // namespace
