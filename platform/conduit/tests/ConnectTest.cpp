// DS_Connect against real loopback sockets: the result message and the
// events that follow it, and each failure code.
#include "conduit.h"

#include <gtest/gtest.h>

#include "loopback.h"
#include "TestWindow.h"

namespace {

class Connect : public ::testing::Test {
protected:
    // Every test starts Winsock through DS_Init and ends it with one WSACleanup in TearDown, so
    // each test's sockets live inside one start-up.
    void SetUp() override { ASSERT_TRUE(DS_Init(1, 1)); }
    void TearDown() override { WSACleanup(); }

    // Starts a connect and pumps until its result message arrives.
    RecordedMessage ConnectAndWait(const char* host, u_short port)
    {
        DS_Connect(window.Handle(), DS_MSG_RESULT, DS_MSG_EVENT, host, port);
        // When no message comes in time, the EXPECT records the failure and an empty
        // RecordedMessage is returned, so a caller's ASSERT on it fails instead of reading the
        // front of an empty list.
        EXPECT_TRUE(PumpUntil([&] { return !window.messages.empty(); }));
        return window.messages.empty() ? RecordedMessage{} : window.messages.front();
    }

    TestWindow window;
};

TEST_F(Connect, ConnectedSocketReportsThenReceivesEvents)
{
    // Both a dotted address and a name are tried, so both ways DS_Connect takes a host are
    // covered.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        window.messages.clear();
        OwnedSocket listener, server;
        u_short port = 0;
        Listen(listener, &port);
        const RecordedMessage result = ConnectAndWait(host, port);
        ASSERT_EQ(result.message, DS_MSG_RESULT) << host;
        ASSERT_EQ(result.wParam, DS_CONNECTED) << host;
        // On DS_CONNECTED the result's lParam carries the connected socket; owning it here closes
        // it at the end of each loop round.
        OwnedSocket client(static_cast<SOCKET>(result.lParam));

        // The connect has already been reported before this accept, because the listener's backlog
        // completes it without waiting for accept.
        AcceptOne(listener, server);
        ASSERT_TRUE(server.valid()) << host;
        ASSERT_EQ(send(server.get(), "ping", 4, 0), 4);
        // An event message carries the socket in wParam and packs the event and its error into
        // lParam, read with the WSAGETSELECT macros; only a read on this client with error 0
        // counts.
        auto readEvent = [&] {
            for (const RecordedMessage& m : window.messages)
                if (m.message == DS_MSG_EVENT && m.wParam == client.get() &&
                    WSAGETSELECTEVENT(m.lParam) == DS_EVENT_READ)
                    return WSAGETSELECTERROR(m.lParam) == 0;
            return false;
        };
        ASSERT_TRUE(PumpUntil(readEvent)) << host;
        EXPECT_EQ(window.messages.front().message, DS_MSG_RESULT) << "the result comes before any event";
        char buffer[8];
        EXPECT_EQ(recv(client.get(), buffer, sizeof buffer, 0), 4);

        // Closing the server side is what makes the client's close event come.
        server.reset();
        ASSERT_TRUE(PumpUntil([&] {
            for (const RecordedMessage& m : window.messages)
                if (m.message == DS_MSG_EVENT && m.wParam == client.get() &&
                    WSAGETSELECTEVENT(m.lParam) == DS_EVENT_CLOSE)
                    return true;
            return false;
        })) << host;
    }
}

TEST_F(Connect, FailuresReportCodeAndWinsockError)
{
    // The probe closes at the end of the block, leaving a port with no listener, so a connect to
    // it is refused.
    u_short closedPort = 0;
    {
        OwnedSocket probe;
        Listen(probe, &closedPort);
    }
    const struct {
        const char* host;
        u_short port;
        WPARAM code;
        LPARAM error;  // 0: any non-zero error
    } cases[] = {
        {"127.0.0.1", closedPort, DS_CONNECT_FAILED, WSAECONNREFUSED},
        {"0.0.0.0", closedPort, DS_CONNECT_FAILED, WSAEADDRNOTAVAIL},
        {"no-such-host.invalid", 2600, DS_RESOLVE_FAILED, 0},
        {"", 2600, DS_RESOLVE_FAILED, 0},
    };
    for (const auto& c : cases) {
        window.messages.clear();
        const RecordedMessage result = ConnectAndWait(c.host, c.port);
        EXPECT_EQ(result.message, DS_MSG_RESULT) << c.host;
        EXPECT_EQ(result.wParam, c.code) << c.host;
        // Cases with error 0 only require some non-zero error, because resolve failures differ
        // from one resolver to another.
        if (c.error)
            EXPECT_EQ(result.lParam, c.error) << c.host;
        else
            EXPECT_NE(result.lParam, 0) << c.host;
    }
}

TEST(Resolve, FillsFamilyPortAndAddress)
{
    ASSERT_TRUE(DS_Init(1, 1));
    for (const char* host : {"127.0.0.1", "localhost"}) {
        sockaddr_in address;
        // The port goes in network order, so 27910 must read back as htons(27910), and both hosts
        // must give the loopback address.
        ASSERT_TRUE(DS_Resolve(host, 27910, &address)) << host;
        EXPECT_EQ(address.sin_family, AF_INET) << host;
        EXPECT_EQ(address.sin_port, htons(27910)) << host;
        EXPECT_EQ(address.sin_addr.s_addr, htonl(INADDR_LOOPBACK)) << host;
    }
    sockaddr_in address;
    EXPECT_FALSE(DS_Resolve("no-such-host.invalid", 27910, &address));
    EXPECT_FALSE(DS_Resolve(nullptr, 27910, &address));
    WSACleanup();
}

// A non-zero code is named with its description, a zero code falls back to the thread's last
// error, and a null pointer gives the last error's name alone.
TEST(Error, CodeOrCurrentError)
{
    int refused = WSAECONNREFUSED;
    EXPECT_STREQ(DS_Error(&refused), "WSAECONNREFUSED (Connection refused.)");
    int unknown = 12345;
    EXPECT_STREQ(DS_Error(&unknown), "Undefined Error Code");
    int current = 0;
    WSASetLastError(WSAETIMEDOUT);
    EXPECT_STREQ(DS_Error(&current), "WSAETIMEDOUT (Connection timed out.)");
    WSASetLastError(WSAEBADF);
    EXPECT_STREQ(DS_Error(nullptr), "WSAEBADF");
}

}  // namespace
