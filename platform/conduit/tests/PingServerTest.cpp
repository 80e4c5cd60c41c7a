// Ping datagrams on UDP 2655: what DS_Ping sends, and what the ping server
// answers and reports to the info call of the table handed down in roster's
// place.
#include "conduit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback.h"
#include "ping_datagram.h"
#include "TestWindow.h"

namespace {

const u_short PING_PORT_NUMBER = 2655;
const unsigned long OWN = 77;

struct InfoReport {
    unsigned long number;
    in_addr address;
    unsigned short status;
    bool answered;
};

std::vector<InfoReport> g_reports;

void RecordInfo(unsigned long number, in_addr address, unsigned short status, bool answered)
{
    g_reports.push_back({number, address, status, answered});
}

std::string Datagram(uint16_t code, uint16_t status, uint32_t sender, uint32_t target, uint32_t token)
{
    char wire[PING_DATAGRAM_SIZE];
    EncodePing({code, status, sender, target, token}, wire);
    return std::string(wire, sizeof wire);
}

in_addr Loopback()
{
    in_addr address;
    address.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Our own token, as a far side sees it on a request.
uint32_t OwnToken()
{
    OwnedSocket remote;
    BindUdp(remote, PING_PORT_NUMBER);
    EXPECT_TRUE(remote.valid());
    EXPECT_TRUE(DS_Ping(Loopback(), OWN, PING_REQUEST, 0, 5));
    PingDatagram ping = {};
    const std::string wire = ReceiveUdp(remote.get());
    EXPECT_TRUE(DecodePing(wire.data(), wire.size(), &ping));
    return ping.token;
}

class PingServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWinsock();
        g_reports.clear();
        const DS_HOOKS hooks = {nullptr, RecordInfo};
        DS_SetHooks(&hooks);
        window.ownNumber = OWN;
        window.ownStatus = 400;
        token = OwnToken();
        ASSERT_EQ(DS_StartPingServer(window.Handle()), 1);
        BindUdp(peer, 0);
        ASSERT_TRUE(peer.valid());
    }
    void TearDown() override
    {
        DS_StopPingServer();
        DS_SetHooks(nullptr);
    }

    // Sends the datagrams in order and pumps until `reports` reports came in.
    bool SendAndPump(const std::vector<std::string>& datagrams, size_t reports)
    {
        for (const std::string& d : datagrams)
            if (!SendUdp(peer.get(), d, PING_PORT_NUMBER))
                return false;
        return PumpUntil([&] { return g_reports.size() >= reports; });
    }

    // Pumps until the peer has a datagram; returns it decoded.
    bool AnswerFor(PingDatagram* answer)
    {
        std::string wire;
        u_long waiting = 0;
        PumpUntil([&] { return ioctlsocket(peer.get(), FIONREAD, &waiting) == 0 && waiting > 0; }, 5000);
        wire = ReceiveUdp(peer.get());
        return DecodePing(wire.data(), wire.size(), answer);
    }

    TestWindow window;
    OwnedSocket peer;
    uint32_t token = 0;
};

TEST(Ping, SendsTheDocumentedDatagram)
{
    StartWinsock();
    OwnedSocket remote;
    BindUdp(remote, PING_PORT_NUMBER);
    ASSERT_TRUE(remote.valid());
    ASSERT_TRUE(DS_Ping(Loopback(), 42, PING_OFFLINE, 0, 65869));
    const std::string wire = ReceiveUdp(remote.get());
    ASSERT_EQ(wire.size(), 24u);
    EXPECT_EQ(wire.substr(0, 20), std::string("NUVP\x01\x00\xF2\x03\x00\x00\x00\x00"
                                              "\x2A\x00\x00\x00\x4D\x01\x01\x00",
                                              20));
}

TEST_F(PingServer, RequestForUsIsAnsweredWithOurStatus)
{
    // The request for someone else comes first and must get no answer: the
    // first answer that arrives carries the second request's token.
    ASSERT_TRUE(SendUdp(peer.get(), Datagram(PING_REQUEST, 0, 12, OWN + 1, 111), PING_PORT_NUMBER));
    ASSERT_TRUE(SendUdp(peer.get(), Datagram(PING_REQUEST, 0, 12, OWN, 222), PING_PORT_NUMBER));
    PingDatagram answer = {};
    ASSERT_TRUE(AnswerFor(&answer));
    EXPECT_EQ(answer.code, PING_ANSWER);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.sender, OWN);
    EXPECT_EQ(answer.target, 12u);
    EXPECT_EQ(answer.token, 222u);
    // A request without a status says nothing about its sender's state.
    ASSERT_TRUE(SendAndPump({Datagram(PING_ONLINE, 0, 13, OWN, 0)}, 1));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].number, 13u);
}

// As when the contact list library is not loaded, or has gone.
TEST_F(PingServer, WithoutTheTableRequestsAreStillAnsweredAndNewsIsDropped)
{
    DS_SetHooks(nullptr);
    ASSERT_TRUE(SendUdp(peer.get(), Datagram(PING_ONLINE, 0, 30, OWN, 0), PING_PORT_NUMBER));
    ASSERT_TRUE(SendUdp(peer.get(), Datagram(PING_REQUEST, 400, 31, OWN, 333), PING_PORT_NUMBER));
    PingDatagram answer = {};
    ASSERT_TRUE(AnswerFor(&answer));
    EXPECT_EQ(answer.token, 333u);
    const DS_HOOKS hooks = {nullptr, RecordInfo};
    DS_SetHooks(&hooks);
    ASSERT_TRUE(SendAndPump({Datagram(PING_ONLINE, 0, 32, OWN, 0)}, 1));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].number, 32u);
}

TEST_F(PingServer, ReportsAnnouncementsAndAnswersToOurRequests)
{
    const std::string shortDatagram = Datagram(PING_ONLINE, 0, 20, OWN, 0).substr(0, 20);
    ASSERT_TRUE(SendAndPump({shortDatagram, Datagram(PING_ONLINE, 0, 21, OWN + 1, 0),
                             Datagram(PING_ANSWER, 500, 22, OWN, token ^ 1), Datagram(PING_ONLINE, 0, 23, OWN, 0),
                             Datagram(PING_OFFLINE, 0, 24, OWN, 0), Datagram(PING_ANSWER, 500, 25, OWN, token),
                             Datagram(PING_REQUEST, 400, 26, OWN, 9)},
                            4));
    const struct {
        unsigned long number;
        unsigned short status;
        bool answered;
    } expected[] = {{23, 300, false}, {24, 100, false}, {25, 500, true}, {26, 400, false}};
    ASSERT_EQ(g_reports.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_reports[i].number, expected[i].number) << i;
        EXPECT_EQ(g_reports[i].status, expected[i].status) << i;
        EXPECT_EQ(g_reports[i].answered, expected[i].answered) << i;
        EXPECT_EQ(g_reports[i].address.s_addr, htonl(INADDR_LOOPBACK)) << i;
    }
}

// Several batches' worth of datagrams, read one notice at a time: once all
// are read, no pile of notices is left for the window to wade through
// before whatever comes next, a peer's connection for one.
TEST_F(PingServer, FloodLeavesNoPileOfNoticesBehind)
{
    const size_t flood = 100;
    for (size_t i = 0; i < flood; ++i)
        ASSERT_TRUE(
            SendUdp(peer.get(), Datagram(PING_ONLINE, 0, static_cast<uint32_t>(1000 + i), OWN, 0), PING_PORT_NUMBER));
    const DWORD start = GetTickCount();
    MSG message;
    while (g_reports.size() < flood && GetTickCount() - start < LOOPBACK_WAIT_MS) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_EQ(g_reports.size(), flood);
    size_t leftOver = 0;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        leftOver += message.hwnd != window.Handle() && message.message == WM_APP + 1 ? 1 : 0;
    EXPECT_LE(leftOver, 1u);
}

TEST_F(PingServer, PingsLeaveFromTheServersPort)
{
    ASSERT_TRUE(DS_Ping(Loopback(), OWN, PING_ONLINE, 0, OWN));
    ASSERT_TRUE(PumpUntil([] { return !g_reports.empty(); }));
    EXPECT_EQ(g_reports[0].number, OWN);
    EXPECT_EQ(DS_StartPingServer(window.Handle()), 1);
}

}  // namespace
