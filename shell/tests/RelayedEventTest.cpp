/*
 * Checks how a relayed event is unpacked: a 16-byte header whose bytes 2 and 3 announce the
 * payload length, four bytes that name the event, then the payload. UnpackRelayedEvent returns the
 * header followed by exactly the announced number of payload bytes. It returns an empty string
 * when the message is too short to hold any of those parts. RelayedEventName reads the four naming
 * bytes low byte first.
 */
#include "RelayedEvent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Message 1330 as the server lays it out: header, four skipped bytes, payload.
std::string Relayed(uint16_t announced, const std::string& skipped, const std::string& payload)
{
    std::string header(16, '\0');
    header[0] = static_cast<char>(0x24);  // 1060
    header[1] = static_cast<char>(0x04);
    header[2] = static_cast<char>(announced & 0xFF);
    header[3] = static_cast<char>(announced >> 8);
    header[4] = 7;
    return header + skipped + payload;
}

}  // namespace

TEST(RelayedEvent, JoinsHeaderAndPayloadOnlyWhenTheMessageHoldsThem)
{
    // The expected header is the built one unchanged, so the announced length and byte 4 are kept
    // as sent.
    const std::string header = Relayed(6, "", "").substr(0, 16);
    struct Case {
        const char* what;
        std::string message;
        std::string block;
    } cases[] = {
        {"whole", Relayed(6, "SKIP", std::string("hello\0", 6)), header + std::string("hello\0", 6)},
        {"bytes after the payload are not part of it", Relayed(6, "SKIP", std::string("hello\0tail", 10)),
         header + std::string("hello\0", 6)},
        {"payload cut short", Relayed(6, "SKIP", "hel"), ""},
        {"announces more than any message holds", Relayed(0xFFFF, "SKIP", "hello"), ""},
        {"no room for the skipped bytes", Relayed(0, "SK", ""), ""},
        {"empty payload", Relayed(0, "SKIP", ""), Relayed(0, "", "")},
        {"shorter than a header", std::string("\x24\x04\x00", 3), ""},
    };
    // An announced length of 0xFFFF fails because the message is shorter than that.
    for (const Case& c : cases)
        EXPECT_EQ(UnpackRelayedEvent(c.message.data(), c.message.size()), c.block) << c.what;
    // A null message reads as empty, whatever length is given.
    EXPECT_EQ(UnpackRelayedEvent(nullptr, 40), "");
}

TEST(RelayedEvent, NamesTheMessageByTheFourBytesAfterItsHeader)
{
    uint32_t name = 0;
    // 26 bytes is 16 of header, 4 naming bytes and 6 of payload. The naming bytes 01 02 03 04,
    // read low byte first, give 0x04030201.
    ASSERT_TRUE(RelayedEventName(Relayed(6, "\x01\x02\x03\x04", std::string("hello\0", 6)).data(), 26, name));
    EXPECT_EQ(name, 0x04030201u);
    const std::string five("\x05\x00\x00\x00", 4);
    EXPECT_TRUE(RelayedEventName(Relayed(0, five, "").data(), 20, name)) << "an empty event";
    EXPECT_EQ(name, 5u);
    // 19 bytes leaves the naming bytes one short, so no name is read. 20 bytes is enough, even
    // with an empty payload.
    EXPECT_FALSE(RelayedEventName(Relayed(0, five, "").data(), 19, name));
    EXPECT_FALSE(RelayedEventName(nullptr, 40, name));
}
