// The ping datagram's bytes, checked against a layout written out by hand.
#include "ping_datagram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Laid out by hand: the magic text at offset 0, a version at offset 4 (the bad-version case
// changes it), and then status 400 as 90 01, sender 42, target 65869 as 4D 01 01 00 and token
// 0x12345678, each low byte first.
const std::string REQUEST_BYTES("NUVP"
                                "\x01\x00"
                                "\xFC\x03"
                                "\x90\x01"
                                "\x00\x00"
                                "\x2A\x00\x00\x00"
                                "\x4D\x01\x01\x00"
                                "\x78\x56\x34\x12",
                                24);

TEST(PingDatagram, EncodesTheDocumentedLayout)
{
    char wire[PING_DATAGRAM_SIZE];
    // Field order is code, status, sender, target, token; the result must match REQUEST_BYTES byte
    // for byte.
    EncodePing({PING_REQUEST, 400, 42, 65869, 0x12345678}, wire);
    EXPECT_EQ(std::string(wire, sizeof wire), REQUEST_BYTES);
}

TEST(PingDatagram, DecodesOnlyWellFormedDatagrams)
{
    PingDatagram ping;
    ASSERT_TRUE(DecodePing(REQUEST_BYTES.data(), REQUEST_BYTES.size(), &ping));
    EXPECT_EQ(ping.code, PING_REQUEST);
    EXPECT_EQ(ping.status, 400);
    EXPECT_EQ(ping.sender, 42u);
    EXPECT_EQ(ping.target, 65869u);
    EXPECT_EQ(ping.token, 0x12345678u);

    std::string badMagic = REQUEST_BYTES;
    badMagic[0] = 'X';
    std::string badVersion = REQUEST_BYTES;
    badVersion[4] = 2;
    // The decoder refuses one byte short, one byte extra, a wrong magic, a wrong version and empty
    // input, so a datagram must be exactly the full size.
    const std::string cases[] = {REQUEST_BYTES.substr(0, 23), REQUEST_BYTES + "!", badMagic, badVersion, ""};
    for (const std::string& wire : cases)
        EXPECT_FALSE(DecodePing(wire.data(), wire.size(), &ping)) << wire.size();
}

}  // namespace
