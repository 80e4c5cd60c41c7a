// The in-memory records exist only in the 32-bit client: check that the
// handles and pointers sit where the other deliverables read them.
#include <gtest/gtest.h>

#include <cstring>

#include "client_records.h"

TEST(ClientRecords, GotMsgInfoPlacesHandlesAtTheirOffsets)
{
    GOT_MSG_INFO_STRUCT info{};
    info.event = reinterpret_cast<void*>(0x11223344);
    info.mainWindow = reinterpret_cast<HWND>(0x55667788);
    char block[16] = {};
    info.eventData = block;
    const auto* raw = reinterpret_cast<const unsigned char*>(&info);
    uint32_t value;
    std::memcpy(&value, raw + 0, 4);
    EXPECT_EQ(value, 0x11223344u);
    std::memcpy(&value, raw + 616, 4);
    EXPECT_EQ(value, 0x55667788u);
    std::memcpy(&value, raw + 624, 4);
    EXPECT_EQ(value, reinterpret_cast<uint32_t>(block));
}

TEST(ClientRecords, GotChatInfoCarriesTheSocket)
{
    GOT_CHAT_INFO_STRUCT info{};
    info.socket = 0x1234;
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&info) + 616, 4);
    EXPECT_EQ(value, 0x1234u);
}
