// The event listener on TCP 2655 with a table of calls in roster's place: a
// whole first message reaches the new-event call on the window thread with
// its open socket; bad peers are dropped while the listener goes on
// accepting; without the call, connections are closed unanswered.
#include "conduit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame.h"
#include "loopback.h"
#include "TestWindow.h"

namespace {

const u_short EVENT_PORT = 2655;

struct DeliveredEvent {
    std::string block;
    SOCKET socket;
    in_addr sender;
    bool relayed;
    DWORD thread;
};

std::vector<DeliveredEvent> g_delivered;

void RecordEvent(char* block, int length, unsigned socket, in_addr sender, bool relayed)
{
    g_delivered.push_back({std::string(block, length), socket, sender, relayed, GetCurrentThreadId()});
}

std::string EventBlock(uint16_t type, const std::string& payload, uint32_t sender)
{
    std::string wire(EVENT_HEADER_SIZE + payload.size(), '\0');
    EncodeEventBlock(type, payload.data(), static_cast<int>(payload.size()), sender, 0, &wire[0]);
    return wire;
}

class EventServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWinsock();
        g_delivered.clear();
        const DS_HOOKS hooks = {RecordEvent, nullptr};
        DS_SetHooks(&hooks);
        ASSERT_EQ(DS_StartEventServer(window.Handle()), 1);
    }
    void TearDown() override
    {
        DS_StopEventServer();
        DS_SetHooks(nullptr);
        for (const DeliveredEvent& e : g_delivered)
            closesocket(e.socket);
    }

    // Sends `wire` on a new connection and pumps until it is delivered.
    bool DeliverOn(OwnedSocket& peer, const std::string& wire)
    {
        const size_t before = g_delivered.size();
        ConnectTo(peer, EVENT_PORT);
        return peer.valid() && send(peer.get(), wire.data(), static_cast<int>(wire.size()), 0) > 0 &&
               PumpUntil([&] { return g_delivered.size() > before; });
    }

    // Pumps until the listener has closed `peer`.
    static bool Dropped(OwnedSocket& peer)
    {
        return PumpUntil([&] { return PeerGone(peer.get()); });
    }

    TestWindow window;
};

TEST_F(EventServer, HandsTheBlockAndTheOpenSocketToRosterOnTheWindowThread)
{
    OwnedSocket peer;
    const std::string block = EventBlock(1060, std::string("hello\0", 6), 4242);
    const std::string following("\x36\x05\x00\x00", 4);  // a later message stays for the receiver
    ASSERT_TRUE(DeliverOn(peer, block + following));
    ASSERT_EQ(g_delivered.size(), 1u);
    const DeliveredEvent& e = g_delivered.front();
    EXPECT_EQ(e.block, block);
    EXPECT_EQ(e.sender.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_FALSE(e.relayed);
    EXPECT_EQ(e.thread, GetCurrentThreadId());

    // Blocking, not selected: a read times out instead of failing at once,
    // and no event message is posted for the socket.
    DWORD timeout = 200;
    setsockopt(e.socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    EXPECT_EQ(ReceiveExactly(e.socket, 4), following);
    char byte;
    EXPECT_EQ(recv(e.socket, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_EQ(DS_Write(static_cast<unsigned>(e.socket), "", 1, 1), 1);
    EXPECT_EQ(ReceiveExactly(peer.get(), 1), std::string(1, '\0'));
}

// As when the contact list library is not loaded, or has gone: whether the
// table was never handed down, taken back, or lacks the call.
TEST_F(EventServer, WithoutTheNewEventCallAWholeBlockIsClosedUnanswered)
{
    const DS_HOOKS infoOnly = {nullptr, nullptr};
    const struct {
        const char* name;
        const DS_HOOKS* hooks;
    } cases[] = {{"taken back", nullptr}, {"no new-event call", &infoOnly}};
    for (const auto& c : cases) {
        DS_SetHooks(c.hooks);
        OwnedSocket peer;
        ConnectTo(peer, EVENT_PORT);
        ASSERT_TRUE(peer.valid()) << c.name;
        const std::string block = EventBlock(1060, std::string("nobody\0", 7), 8);
        send(peer.get(), block.data(), static_cast<int>(block.size()), 0);
        EXPECT_TRUE(Dropped(peer)) << c.name;  // closed without an answer byte
        EXPECT_TRUE(g_delivered.empty()) << c.name;
    }
    const DS_HOOKS again = {RecordEvent, nullptr};
    DS_SetHooks(&again);
    OwnedSocket peer;
    EXPECT_TRUE(DeliverOn(peer, EventBlock(1060, std::string("back\0", 5), 9)));
}

TEST_F(EventServer, BlockArrivingInPiecesIsDeliveredOnce)
{
    const std::string block = EventBlock(1115, std::string(1500, 's') + '\0', 99);
    OwnedSocket peer;
    ConnectTo(peer, EVENT_PORT);
    for (size_t at = 0; at < block.size(); at += 700) {
        ASSERT_GT(send(peer.get(), block.data() + at, static_cast<int>(std::min<size_t>(700, block.size() - at)), 0),
                  0);
        PumpUntil([] { return false; }, 100);
    }
    ASSERT_TRUE(PumpUntil([] { return !g_delivered.empty(); }));
    EXPECT_EQ(g_delivered.front().block, block);
    EXPECT_TRUE(DeliverOn(peer, EventBlock(1345, "", 0)));
    EXPECT_EQ(g_delivered.size(), 2u);
}

TEST_F(EventServer, BadPeersAreDroppedAndTheListenerGoesOn)
{
    const struct {
        const char* name;
        std::string wire;
        bool closeAfter;
    } cases[] = {
        {"length over 2000", std::string("\x24\x04\xD1\x07", 4) + std::string(2001 + 12, 'x'), false},
        {"length 65535", std::string("\x24\x04\xFF\xFF", 4) + std::string(3000, 'g'), false},
        {"closes inside the header", std::string("\x24\x04\x05", 3), true},
        {"closes inside the payload", EventBlock(1060, "complete", 1).substr(0, 20), true},
        {"silent for longer than the read timeout", "", false},
    };
    for (const auto& c : cases) {
        OwnedSocket bad;
        ConnectTo(bad, EVENT_PORT);
        ASSERT_TRUE(bad.valid()) << c.name;
        if (!c.wire.empty())
            send(bad.get(), c.wire.data(), static_cast<int>(c.wire.size()), 0);
        if (c.closeAfter)
            shutdown(bad.get(), SD_SEND);
        EXPECT_TRUE(Dropped(bad)) << c.name;
        EXPECT_TRUE(g_delivered.empty()) << c.name;
    }
    OwnedSocket good;
    EXPECT_TRUE(DeliverOn(good, EventBlock(1060, std::string("after\0", 6), 5)));
}

TEST_F(EventServer, FloodOfSilentConnectionsPushesOutTheOldest)
{
    std::vector<std::unique_ptr<OwnedSocket>> silent;
    for (int i = 0; i < 80; ++i) {
        silent.emplace_back(new OwnedSocket);
        ConnectTo(*silent.back(), EVENT_PORT);
        ASSERT_TRUE(silent.back()->valid()) << i;
    }
    OwnedSocket good;
    ASSERT_TRUE(DeliverOn(good, EventBlock(1060, std::string("through\0", 8), 6)));
    // Well inside the read timeout, so only the cap can have closed it.
    EXPECT_TRUE(PumpUntil([&] { return PeerGone(silent.front()->get()); }, 3000));
    int open = 0;
    for (auto& s : silent)
        open += PeerGone(s->get()) ? 0 : 1;
    EXPECT_LE(open, 64);
}

TEST_F(EventServer, StartTwiceIsHarmlessAndStopFreesThePort)
{
    EXPECT_EQ(DS_StartEventServer(window.Handle()), 1);
    OwnedSocket halfRead;
    ConnectTo(halfRead, EVENT_PORT);
    PumpUntil([] { return false; }, 200);
    DS_StopEventServer();
    EXPECT_TRUE(PeerGone(halfRead.get()) || PumpUntil([&] { return PeerGone(halfRead.get()); }, 5000));
    OwnedSocket refused;
    ConnectTo(refused, EVENT_PORT);
    EXPECT_FALSE(refused.valid());
    ASSERT_EQ(DS_StartEventServer(window.Handle()), 1);
    OwnedSocket peer;
    EXPECT_TRUE(DeliverOn(peer, EventBlock(1340, std::string("sys\0", 4), 7)));
}

}  // namespace
