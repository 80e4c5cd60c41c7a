// Sending over a real loopback connection: the bytes each sender puts on the
// wire, refusals that send nothing, and a non-blocking socket whose buffer
// fills up.
#include "conduit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frame.h"
#include "loopback.h"
#include "TestThread.h"

namespace {

class Send : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ConnectedPair must give a connected client and server before any send test runs.
        ASSERT_TRUE(DS_Init(1, 1));
        ASSERT_TRUE(ConnectedPair(client, server));
    }
    void TearDown() override
    {
        // Both sockets are closed before WSACleanup, while Winsock is still started.
        client.reset();
        server.reset();
        WSACleanup();
    }

    // The DS_ senders take the socket as an unsigned value.
    unsigned Client() const { return static_cast<unsigned>(client.get()); }

    OwnedSocket client, server;
};

TEST_F(Send, PacketBytesOnTheWire)
{
    const std::string big(FRAME_MAX_PAYLOAD, 'b');
    // A frame is the type and the length as two little-endian 16-bit fields, then the payload:
    // 1065 is 0x0429, giving 29 04, and length 4 gives 04 00. Type 0xBEEF gives EF BE, and a full
    // payload's length gives 00 08, which is 2048.
    const struct {
        int type;
        const char* data;
        int length;
        std::string wire;
    } cases[] = {
        {1065, "\x99\x00\x00\x00", 4, std::string("\x29\x04\x04\x00\x99\x00\x00\x00", 8)},
        {1055, nullptr, 0, std::string("\x1F\x04\x00\x00", 4)},
        {0xBEEF, "", 0, std::string("\xEF\xBE\x00\x00", 4)},
        {1360, big.data(), FRAME_MAX_PAYLOAD, std::string("\x50\x05\x00\x08", 4) + big},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(DS_WPacket(Client(), c.type, c.data, c.length)) << c.type;
        EXPECT_EQ(ReceiveExactly(server.get(), c.wire.size()), c.wire) << c.type;
    }
}

// Every call refused here must send nothing; only the final "ok" frame may then arrive: type 7,
// length 2, then the two bytes.
TEST_F(Send, RefusedSendsPutNothingOnTheWire)
{
    const std::string data(3000, 'r');
    EXPECT_FALSE(DS_WPacket(Client(), 1, data.data(), -1));
    EXPECT_FALSE(DS_WPacket(Client(), 1, data.data(), FRAME_MAX_PAYLOAD + 1));
    EXPECT_FALSE(DS_WPacket(Client(), 1, data.data(), 2049));
    EXPECT_FALSE(DS_WPacket(Client(), 1, nullptr, 5));
    EXPECT_FALSE(DS_WPacketE(Client(), 1060, data.data(), EVENT_MAX_PAYLOAD + 1, 7, 0));
    EXPECT_EQ(DS_Write(Client(), nullptr, 5, 5), SOCKET_ERROR);
    EXPECT_EQ(DS_Write(Client(), data.data(), -1, 5), SOCKET_ERROR);
    EXPECT_FALSE(DS_WPacket(0, 1, "x", 1));
    EXPECT_EQ(DS_Write(0, "x", 1, 1), SOCKET_ERROR);
    EXPECT_FALSE(DS_WPacketE(INVALID_SOCKET, 1, "x", 1, 1, 0));
    ASSERT_TRUE(DS_WPacket(Client(), 7, "ok", 2));
    EXPECT_EQ(ReceiveExactly(server.get(), 6), std::string("\x07\x00\x02\x00ok", 6));
}

TEST_F(Send, ExtendedFirstMessageIsAnEventBlock)
{
    // The 16-byte event header is the type and the length as in a frame, extra1 in little-endian
    // order (123456789 is 0x075BCD15, giving 15 CD 5B 07), then eight zero bytes. The length 4
    // counts the NUL of "Hi!", so the block is 20 bytes.
    ASSERT_TRUE(DS_WPacketE(Client(), 1115, "Hi!", 4, 123456789, 0));
    const std::string expected("\x5B\x04\x04\x00"
                               "\x15\xCD\x5B\x07"
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "Hi!\0",
                               20);
    EXPECT_EQ(ReceiveExactly(server.get(), expected.size()), expected);
    // With no payload only the header goes out: 1345 is 0x0541, followed by 14 zero bytes.
    ASSERT_TRUE(DS_WPacketE(Client(), 1345, nullptr, 0, 0, 0));
    EXPECT_EQ(ReceiveExactly(server.get(), 16), std::string("\x41\x05", 2) + std::string(14, '\0'));
}

TEST_F(Send, WriteSendsRawBytes)
{
    char away[250] = "gone fishing";
    // sizeof sends the whole 250-byte array, the zero padding after the text included.
    EXPECT_EQ(DS_Write(Client(), away, sizeof away, 5), 250);
    EXPECT_EQ(ReceiveExactly(server.get(), 250), std::string(away, sizeof away));
    EXPECT_EQ(DS_Write(Client(), "", 1, 1), 1);
    EXPECT_EQ(ReceiveExactly(server.get(), 1), std::string(1, '\0'));
    // A zero length sends nothing and returns 0, because SendAll's loop never runs.
    EXPECT_EQ(DS_Write(Client(), "", 0, 5), 0);
}

TEST_F(Send, FullBufferOfNonBlockingSocketIsWaitedOut)
{
    u_long nonBlocking = 1;
    ASSERT_EQ(ioctlsocket(client.get(), FIONBIO, &nonBlocking), 0);
    // 2000 full frames are far more than the socket's send buffer holds. send then fails with
    // WSAEWOULDBLOCK, and SendAll waits in select for up to PACKET_WAIT_SECONDS rather than
    // failing.
    const int packets = 2000;
    const size_t frame = FRAME_HEADER_SIZE + FRAME_MAX_PAYLOAD;
    std::string received;
    TestThread reader([&] {
        Sleep(300);  // let the sender find its buffer full first
        received = ReceiveExactly(server.get(), packets * frame);
    });
    std::string payload(FRAME_MAX_PAYLOAD, '\0');
    bool allSent = true;
    // The loop stops at the first failed send.
    for (int i = 0; i < packets && allSent; ++i) {
        // Each payload is filled with its own index byte, so any reordering or tear shows up in
        // the check below.
        payload.assign(FRAME_MAX_PAYLOAD, static_cast<char>(i));
        allSent = DS_WPacket(Client(), i, payload.data(), FRAME_MAX_PAYLOAD);
    }
    reader.join();
    ASSERT_TRUE(allSent);
    ASSERT_EQ(received.size(), packets * frame);
    // Every frame arrives whole and in order: parse them back.
    char area[FRAME_AREA_SIZE];
    int held = 0;
    size_t offset = 0;
    for (int i = 0; i < packets; ++i) {
        PACKET_DATA packet;
        // The area is topped up with as much of the received bytes as fits after the held ones.
        // held is passed by address so that bytes left over from one parse carry into the next
        // round.
        const size_t chunk = std::min(static_cast<size_t>(FRAME_AREA_SIZE - held), received.size() - offset);
        received.copy(area + held, chunk, offset);
        offset += chunk;
        ASSERT_TRUE(DS_Parse(area, &held, chunk, &packet)) << i;
        ASSERT_EQ(packet.type, static_cast<uint16_t>(i));
        ASSERT_EQ(packet.length, FRAME_MAX_PAYLOAD);
        ASSERT_EQ(std::string(packet.data, packet.length), std::string(FRAME_MAX_PAYLOAD, static_cast<char>(i)));
    }
}

}  // namespace
