// The link's receive area and its held sends over a real loopback
// connection: runs of messages remote larger than one read, messages split
// anywhere, a header no legal message has, and a batch that leaves at once.
#include "SocketLink.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "conduit.h"
#include "frame.h"
#include "TestThread.h"
#include "loopback.h"

namespace {

std::string FrameOf(uint16_t type, const std::string& payload)
{
    std::string wire(FRAME_HEADER_SIZE + payload.size(), '\0');
    EncodeFrame(type, payload.data(), static_cast<int>(payload.size()), &wire[0]);
    return wire;
}

class Link : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DS_Init(1, 1));
        ASSERT_TRUE(ConnectedPair(remote, local));
        u_long nonBlocking = 1;
        ioctlsocket(local.get(), FIONBIO, &nonBlocking);
        link.setSocket(local.release());
    }
    void TearDown() override
    {
        link.close();
        remote.reset();
        WSACleanup();
    }

    // Every message the link gives out until the far side's bytes are used up.
    std::vector<std::pair<uint16_t, std::string>> ReceiveAll(size_t expected)
    {
        std::vector<std::pair<uint16_t, std::string>> got;
        PACKET_DATA message;
        for (int idle = 0; got.size() < expected && idle < 200;) {
            if (link.receive(&message)) {
                got.emplace_back(message.type, std::string(message.data, message.length));
                idle = 0;
            } else {
                Readable(link.socket(), 10);
                ++idle;
            }
        }
        return got;
    }

    OwnedSocket remote, local;
    SocketLink link{nullptr, 0, 0};
};

TEST_F(Link, RunsLargerThanOneReadComeOutWholeAndInOrder)
{
    // 300 messages of every length, about 300 KB in one go.
    std::string wire;
    std::vector<std::pair<uint16_t, std::string>> sent;
    for (int i = 0; i < 300; ++i) {
        const std::string payload(static_cast<size_t>(i * 7) % (FRAME_MAX_PAYLOAD + 1),
                                  static_cast<char>('a' + i % 26));
        sent.emplace_back(static_cast<uint16_t>(1000 + i), payload);
        wire += FrameOf(static_cast<uint16_t>(1000 + i), payload);
    }
    TestThread writer([&] {
        ASSERT_EQ(static_cast<int>(wire.size()), send(remote.get(), wire.data(), static_cast<int>(wire.size()), 0));
    });
    EXPECT_EQ(sent, ReceiveAll(sent.size()));
    writer.join();
}

TEST_F(Link, AMessageSplitAnywhereIsGivenOutOnceWhole)
{
    const std::string wire = FrameOf(1360, std::string(FRAME_MAX_PAYLOAD, 'x')) + FrameOf(1365, "end");
    PACKET_DATA message;
    for (size_t at = 0; at < wire.size(); at += 700) {
        EXPECT_FALSE(link.receive(&message)) << at;
        send(remote.get(), wire.data() + at, static_cast<int>(std::min<size_t>(700, wire.size() - at)), 0);
        Readable(link.socket(), 1000);
    }
    const std::vector<std::pair<uint16_t, std::string>> expected = {{1360, std::string(FRAME_MAX_PAYLOAD, 'x')},
                                                                    {1365, "end"}};
    EXPECT_EQ(expected, ReceiveAll(2));
}

TEST_F(Link, AHeaderNoMessageHasDropsWhatIsHeld)
{
    std::string oversize(FRAME_HEADER_SIZE, '\0');
    oversize[2] = static_cast<char>((FRAME_MAX_PAYLOAD + 1) & 0xFF);
    oversize[3] = static_cast<char>((FRAME_MAX_PAYLOAD + 1) >> 8);
    const std::string wire = FrameOf(1, "a") + oversize + "rest of it";
    send(remote.get(), wire.data(), static_cast<int>(wire.size()), 0);
    Readable(link.socket(), 1000);
    EXPECT_EQ((std::vector<std::pair<uint16_t, std::string>>{{1, "a"}}), ReceiveAll(1));
    PACKET_DATA message;
    EXPECT_FALSE(link.receive(&message));
    const std::string later = FrameOf(2, "b");
    send(remote.get(), later.data(), static_cast<int>(later.size()), 0);
    EXPECT_EQ((std::vector<std::pair<uint16_t, std::string>>{{2, "b"}}), ReceiveAll(1));
}

// A read notice costs one recv: what it brought is handed out whole, and
// what comes later waits for the next notice, however much is held.
TEST_F(Link, OneReadHandsOutWhatItBroughtAndReadsNoMore)
{
    const std::string block(FRAME_MAX_PAYLOAD, 'b');
    const std::string first = FrameOf(1360, "one") + FrameOf(1361, block) + FrameOf(1362, "tail").substr(0, 5);
    send(remote.get(), first.data(), static_cast<int>(first.size()), 0);
    ASSERT_TRUE(Readable(link.socket(), 1000));
    link.readOnce();
    const std::string later = FrameOf(1362, "tail").substr(5) + FrameOf(1363, "two");
    send(remote.get(), later.data(), static_cast<int>(later.size()), 0);
    ASSERT_TRUE(Readable(link.socket(), 1000));

    struct Step {
        bool read;      // a read notice before taking
        uint16_t type;  // 0: no whole message is held
        std::string payload;
    } const steps[] = {
        {false, 1360, "one"}, {false, 1361, block}, {false, 0, ""},  // the part of 1362 waits
        {true, 1362, "tail"}, {false, 1363, "two"}, {false, 0, ""}, {true, 0, ""},
    };
    PACKET_DATA message;
    for (const Step& step : steps) {
        if (step.read)
            link.readOnce();
        const bool whole = link.receiveHeld(&message);
        ASSERT_EQ(step.type != 0, whole) << step.type;
        if (whole)
            EXPECT_EQ(std::make_pair(step.type, step.payload),
                      std::make_pair(message.type, std::string(message.data, message.length)));
    }
}

TEST_F(Link, HeldMessagesLeaveTogetherOnLettingGo)
{
    link.hold();
    ASSERT_TRUE(link.post(1360, "one", 3));
    ASSERT_TRUE(link.post(1365, "two", 3));
    EXPECT_FALSE(Readable(remote.get(), 100));
    EXPECT_EQ(2u * (FRAME_HEADER_SIZE + 3), link.queued());
    link.letGo();
    EXPECT_EQ(0u, link.queued());
    std::string got;
    char buffer[64];
    while (got.size() < 2 * (FRAME_HEADER_SIZE + 3) && Readable(remote.get(), 1000))
        got.append(buffer, static_cast<size_t>(recv(remote.get(), buffer, sizeof buffer, 0)));
    EXPECT_EQ(FrameOf(1360, "one") + FrameOf(1365, "two"), got);
    // Not held: a message goes at once.
    ASSERT_TRUE(link.post(1370, nullptr, 0));
    EXPECT_TRUE(Readable(remote.get(), 1000));
}

}  // namespace
