// The shared records as the server sees them: the byte layout must match the
// client's to the byte, so each record is checked against a hand-laid buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "records.h"

TEST(Records, UserInfoFieldsLandAtTheirOffsets)
{
    // A 604-byte buffer filled at hand-chosen offsets; bytes not set stay zero so the strings end
    // where they should.
    unsigned char raw[604] = {};
    raw[0] = 0x39;
    // 12345 is 0x3039, written low byte first.
    raw[1] = 0x30;  // user number 12345
    std::memcpy(raw + 4, "a@b.c", 5);
    std::memcpy(raw + 55, "nick", 4);
    std::memcpy(raw + 128, "secret", 6);
    raw[140] = 0xD2;
    raw[141] = 0x04;  // zip 1234
    raw[336] = 2;     // female
    raw[340] = 127;
    // The address is kept in network order: 127 at the first byte, 1 at the last.
    raw[343] = 1;     // 127.0.0.1
    // The last byte of the record, reserved[259], so the reserved field starts at offset 344 and
    // runs to the end.
    raw[603] = 0xEE;  // reserved tail kept

    USER_INFO_STRUCT info;
    std::memcpy(&info, raw, sizeof info);
    EXPECT_EQ(info.userNumber, 12345u);
    EXPECT_STREQ(info.email, "a@b.c");
    EXPECT_STREQ(info.nickname, "nick");
    EXPECT_STREQ(info.password, "secret");
    EXPECT_EQ(info.zipCode, 1234);
    EXPECT_EQ(info.gender, 2);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&info.address)[0], 127);
    EXPECT_EQ(info.reserved[259], 0xEE);

    unsigned char back[604];
    std::memcpy(back, &info, sizeof info);
    // Copying the record back out must reproduce every one of the 604 bytes.
    EXPECT_EQ(0, std::memcmp(raw, back, sizeof raw));
}

TEST(Records, SearchInfoIsTheFrontOfUserInfo)
{
    USER_INFO_STRUCT info{};
    info.userNumber = 7;
    std::strcpy(info.lastName, "Smith");
    SEARCH_INFO_STRUCT search;
    // Only the first sizeof(SEARCH_INFO_STRUCT) bytes are copied, so the search record's fields
    // must share their offsets with the front of the user record.
    std::memcpy(&search, &info, sizeof search);
    EXPECT_EQ(search.userNumber, 7u);
    EXPECT_STREQ(search.lastName, "Smith");
}

TEST(Records, EventHeaderAndPacketHeaderAreLittleEndian)
{
    // Type 0x0424 = 1060, length 5, sender 0x04030201 and the time's low and high words 0x10 and
    // 0x20, each low byte first.
    const unsigned char raw[16] = {0x24, 0x04, 0x05, 0x00, 0x01, 0x02, 0x03, 0x04, 0x10, 0, 0, 0, 0x20, 0, 0, 0};
    EventHeader header;
    std::memcpy(&header, raw, sizeof header);
    EXPECT_EQ(header.type, 1060);
    EXPECT_EQ(header.length, 5);
    EXPECT_EQ(header.sender, 0x04030201u);
    EXPECT_EQ(header.time.low, 0x10u);
    EXPECT_EQ(header.time.high, 0x20u);

    PACKET_DATA packet;
    // The frame header uses the same first four bytes, type then length.
    std::memcpy(&packet, raw, 4);
    EXPECT_EQ(packet.type, 1060);
    EXPECT_EQ(packet.length, 5);
}
