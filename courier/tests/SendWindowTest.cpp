// The compose window and both roads of a message: peer to peer against a
// real loopback listener, and nuvd's store and forward on a loopback pair
// standing in for the server connection.
#include <cstring>
#include <string>

#include "CourierRes.h"
#include "SendWindow.h"
#include "courier.h"
#include "CourierTestSupport.h"

namespace {

using namespace std::string_literals;

// Own number, expected as the sender both in the peer's block and in every relayed frame.
const unsigned long kOwnNumber = 1234;

// The default address is loopback, so the direct send reaches the test's listener. Ann(0) has no
// address, and these tests then expect the message to go through the server.
USER_INFO_STRUCT Ann(uint32_t address = Loopback())
{
    USER_INFO_STRUCT user = {};
    user.userNumber = 4321;
    strcpy(user.nickname, "Ann");
    user.address = address;
    return user;
}

// Little-endian read. Each byte is cast to unsigned char first, so a byte of 0x80 or more does not
// sign-extend into the upper bits.
uint16_t U16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                             << 8);
}

// Low half at at, high half at at + 2.
uint32_t U32(const std::string& bytes, size_t at)
{
    return U16(bytes, at) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16;
}

// One SERVER_RELAY frame as the server reads it off its connection.
struct RelayFrame {
    // Zero when the 4-byte frame header did not arrive.
    uint16_t type = 0;
    uint32_t addressee = 0;
    uint16_t eventType = 0;
    uint16_t eventLength = 0;
    uint32_t sender = 0;
    // Sender's stamp, low 32-bit word then high, joined into one value.
    uint64_t time = 0;
    std::string payload;
};

// Reads a 64-bit stamp stored as a low word then a high word starting at at.
uint64_t TimeOf(const std::string& block, size_t at)
{
    return U32(block, at) | static_cast<uint64_t>(U32(block, at + 4)) << 32;
}

// The frame is a 4-byte header (type, then body length), then the body: a 4-byte addressee
// followed by the 16-byte event block and its payload. A short header, or a body under 20 bytes,
// leaves the fields zeroed so the expectations fail instead of reading past the data.
RelayFrame ReadRelayFrame(SOCKET server)
{
    RelayFrame frame;
    const std::string header = ReceiveExactly(server, 4);
    if (header.size() != 4)
        return frame;
    frame.type = U16(header, 0);
    const std::string body = ReceiveExactly(server, U16(header, 2));
    if (body.size() < 20)
        return frame;
    frame.addressee = U32(body, 0);
    frame.eventType = U16(body, 4);
    frame.eventLength = U16(body, 6);
    frame.sender = U32(body, 8);
    // Offset 12 is the 4-byte addressee plus 8 bytes into the event header, where the stamp
    // starts.
    frame.time = TimeOf(body, 12);
    frame.payload = body.substr(20);
    return frame;
}

// Each test gets a connected socket pair. The near end is handed to the main window double as its
// server socket, and the far end is read the way the server would read it.
class SendWindowTest : public CourierTest {
protected:
    void SetUp() override
    {
        CourierTest::SetUp();
        ConnectedPair(serverNear, serverFar);
        // Tests later set this to 0 to stand for no server connection, and restore it to log back
        // in.
        mainWindow.serverSocket = static_cast<unsigned>(serverNear.get());
    }

    // Fixes the status at 300 and the sender number; port points the direct send at a test
    // listener or at a refusing port.
    SendRequest RequestTo(const USER_INFO_STRUCT& user, u_short port = 0)
    {
        SendRequest request = MakeSendRequest(user, 300, kOwnNumber, mainWindow.Handle());
        request.peerPort = port;
        return request;
    }

    // Opens the compose window and fills its text box without sending; a later Click on IDOK
    // sends.
    static HWND Compose(const SendRequest& request, const std::string& text)
    {
        HWND window = OpenSendWindow(request);
        SetDlgItemTextA(window, IDE_SEND_TEXT, text.c_str());
        return window;
    }

    // Pumps messages until the window is destroyed; false if PumpUntil gives up first.
    static bool Closed(HWND window)
    {
        return PumpUntil([&] { return !IsWindow(window); });
    }

    // The logged length counts the NUL: "Hello there" logs 12.
    void ExpectLoggedOnce(uint32_t number, const std::string& text)
    {
        ASSERT_EQ(1u, logged.size());
        EXPECT_EQ(number, logged[0].userNumber);
        EXPECT_EQ(text, logged[0].text);
        EXPECT_EQ(static_cast<int>(text.size() + 1), logged[0].length);
        EXPECT_TRUE(logged[0].outgoing);
    }

    // Checks frame type 1400, event type 1060, the NUL-terminated payload and its length, and the
    // own number as sender.
    RelayFrame ExpectRelayed(uint32_t addressee, const std::string& text)
    {
        const RelayFrame frame = ReadRelayFrame(serverFar.get());
        EXPECT_EQ(1400, frame.type);
        EXPECT_EQ(addressee, frame.addressee);
        EXPECT_EQ(1060, frame.eventType);
        EXPECT_EQ(text.size() + 1, frame.eventLength);
        EXPECT_EQ(kOwnNumber, frame.sender);
        EXPECT_EQ(text + '\0', frame.payload);
        return frame;
    }

    // Waits up to 200 ms for a byte on the server end; true only if none arrives.
    bool NothingOnServer() { return !Readable(serverFar.get(), 200); }

    // The message went to the server and the window waits for its answer.
    static bool AwaitingServer(HWND window)
    {
        return PumpUntil([&] { return ItemText(window, IDT_SEND_STATUS) == "Waiting for the NUV server's answer..."; });
    }

    MainWindowDouble mainWindow;
    OwnedSocket serverNear;
    OwnedSocket serverFar;
};

TEST_F(SendWindowTest, CaptionsAndLimits)
{
    // The second window has no known user, so it shows the NUV# box for a typed number.
    DM_Send(Ann(), 300, kOwnNumber, nullptr);
    DM_Send(USER_INFO_STRUCT{}, 100, kOwnNumber, nullptr);
    const std::vector<HWND> windows = ThreadWindows("NUVSendMsg");
    ASSERT_EQ(2u, windows.size());

    EXPECT_EQ("(NUV) Send Message To: Ann (4321)", WindowText(windows[0]));
    EXPECT_EQ("To: Ann (NUV# 4321)", ItemText(windows[0], IDT_SEND_ADDRESSEE));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(windows[0], IDE_SEND_NUMBER)));

    EXPECT_EQ("(NUV) Send Message", WindowText(windows[1]));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(windows[1], IDE_SEND_NUMBER)));

    // 1999 characters plus the NUL fill the 2000-byte payload the wire allows.
    for (HWND window : windows)
        EXPECT_EQ(1999, SendDlgItemMessageA(window, IDE_SEND_TEXT, EM_GETLIMITTEXT, 0, 0));
}

TEST_F(SendWindowTest, PeerAnswersZeroByte_DeliveredAndLogged)
{
    // One zero byte is the peer's plain acknowledgement. The window closes, shows no away notice
    // and sends nothing to the server.
    PeerDouble peer([](SOCKET s) { send(s, "\0", 1, 0); });
    HWND window = Compose(RequestTo(Ann(), peer.Port()), "Hello there");
    Click(window, IDOK);
    ASSERT_TRUE(Closed(window));

    const std::string block = peer.Block();
    // 16-byte header, then 11 characters plus the NUL, so the length field reads 12.
    ASSERT_EQ(16u + 12u, block.size());
    EXPECT_EQ(1060, U16(block, 0));
    EXPECT_EQ(12, U16(block, 2));
    EXPECT_EQ(kOwnNumber, U32(block, 4));
    EXPECT_EQ("Hello there\0"s, block.substr(16));
    ExpectLoggedOnce(4321, "Hello there");
    EXPECT_TRUE(ThreadWindows("NUVInfo").empty());
    EXPECT_TRUE(NothingOnServer());
}

// As when the contact list library is not loaded: sent, but logged nowhere.
TEST_F(SendWindowTest, WithoutTheTableTheMessageGoesButIsNotLogged)
{
    // With the hooks table removed, the direct send still works but nothing reaches the log.
    DM_SetHooks(nullptr);
    PeerDouble peer([](SOCKET s) { send(s, "\0", 1, 0); });
    HWND window = Compose(RequestTo(Ann(), peer.Port()), "Unlogged");
    Click(window, IDOK);
    ASSERT_TRUE(Closed(window));
    EXPECT_EQ("Unlogged\0"s, peer.Block().substr(16));
    EXPECT_TRUE(logged.empty());
}

TEST_F(SendWindowTest, PeerAnswersAwayText_ShownToTheSender)
{
    // The peer sends the full 250-byte field; the notice shows the text's "\n" as "\r\n".
    PeerDouble peer([](SOCKET s) {
        std::string field = "Gone fishing\nback at five";
        field.resize(250, '\0');
        send(s, field.data(), static_cast<int>(field.size()), 0);
    });
    HWND window = Compose(RequestTo(Ann(), peer.Port()), "Are you there?");
    Click(window, IDOK);
    ASSERT_TRUE(Closed(window));
    peer.Block();

    HWND away = FindInfo("(NUV) Away Message from Ann");
    ASSERT_TRUE(away);
    EXPECT_EQ("Gone fishing\r\nback at five", InfoText(away));
    ExpectLoggedOnce(4321, "Are you there?");
    EXPECT_TRUE(NothingOnServer());
}

TEST_F(SendWindowTest, PeerUnreachable_GoesThroughTheServer)
{
    // Three ways the direct road fails: connection refused, accepted and closed without a reply,
    // or accepted and never answered. The last uses a 300 ms peer timeout so the fallback comes
    // quickly. Each must go on to the server.
    const struct {
        const char* name;
        bool listen;
        std::function<void(SOCKET)> answer;
        unsigned timeoutMs;
    } cases[] = {
        {"connect refused", false, nullptr, 10000},
        {"closed without a reply", true, [](SOCKET) {}, 10000},
        {"never answers", true,
         [](SOCKET s) {
             char byte;
             recv(s, &byte, 1, 0);
         },
         300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        std::unique_ptr<PeerDouble> peer;
        if (c.listen)
            peer.reset(new PeerDouble(c.answer));
        SendRequest request = RequestTo(Ann(), peer ? peer->Port() : RefusingPort());
        request.peerTimeoutMs = c.timeoutMs;
        HWND window = Compose(request, "Catch you later");
        Click(window, IDOK);
        ASSERT_TRUE(AwaitingServer(window));
        const RelayFrame relayed = ExpectRelayed(4321, "Catch you later");
        // A receiver that took the direct send too late knows this copy by
        // the same stamp.
        EXPECT_NE(0u, relayed.time);
        // When the peer did read the direct block, its stamp at offset 8 equals the relayed one.
        if (peer && c.answer)
            EXPECT_EQ(relayed.time, TimeOf(peer->Block(), 8));
        peer.reset();
        // Sent to the server is not yet delivered: the window waits for its answer.
        PumpPending();
        EXPECT_TRUE(IsWindow(window));
        EXPECT_TRUE(logged.empty());
        EXPECT_FALSE(FindInfo("(NUV) Message Sent"));
        // TRUE reports that a waiting window took the answer.
        EXPECT_TRUE(DM_RelayAnswer(4321, TRUE, ""));
        ASSERT_TRUE(Closed(window));
        ExpectLoggedOnce(4321, "Catch you later");
        HWND notice = FindInfo("(NUV) Message Sent");
        ASSERT_TRUE(notice);
        DestroyWindow(notice);
    }
}

TEST_F(SendWindowTest, TypedNumberGoesThroughTheServer)
{
    // With no known user, the number typed into the NUV# box becomes the addressee.
    SendRequest request = MakeSendRequest(USER_INFO_STRUCT{}, 100, kOwnNumber, mainWindow.Handle());
    HWND window = Compose(request, "Hi stranger");
    SetDlgItemTextA(window, IDE_SEND_NUMBER, "98765");
    Click(window, IDOK);
    ExpectRelayed(98765, "Hi stranger");
    EXPECT_TRUE(DM_RelayAnswer(98765, TRUE, ""));
    ASSERT_TRUE(Closed(window));

    ExpectLoggedOnce(98765, "Hi stranger");
}

// Not connected to the server either: the message must not be lost.
TEST_F(SendWindowTest, NeitherRoad_ErrorShownAndTextKept)
{
    const struct {
        const char* name;
        USER_INFO_STRUCT user;
        u_short port;
    } cases[] = {
        {"no address", Ann(0), 0},
        {"connect refused", Ann(), RefusingPort()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        // No server socket, together with a peer that has no address or refuses: neither road is
        // open.
        mainWindow.serverSocket = 0;
        HWND window = Compose(RequestTo(c.user, c.port), "Don't lose me");
        Click(window, IDOK);
        HWND error = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (error = FindInfo("(NUV) Message Not Sent")) != nullptr; }));
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ("Don't lose me", ItemText(window, IDE_SEND_TEXT));
        // Send stays enabled so the kept text can go once a road opens.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDOK)));
        EXPECT_TRUE(logged.empty());
        DestroyWindow(error);

        // Once logged in, the same window sends the kept text.
        mainWindow.serverSocket = static_cast<unsigned>(serverNear.get());
        Click(window, IDOK);
        ASSERT_TRUE(AwaitingServer(window));
        ExpectRelayed(4321, "Don't lose me");
        EXPECT_TRUE(DM_RelayAnswer(4321, TRUE, ""));
        ASSERT_TRUE(Closed(window));
        ExpectLoggedOnce(4321, "Don't lose me");
    }
}

// The server refused it (unknown user, full mailbox, any reason): the
// sender learns why, the text stays to be sent again, and the log says it
// did not arrive. Answers go to the oldest window waiting for that addressee.
TEST_F(SendWindowTest, RefusedByTheServer_ReasonShownAndTextKept)
{
    // No window waits for 4321 yet, so nobody takes the answer.
    EXPECT_FALSE(DM_RelayAnswer(4321, FALSE, "nobody waits"));
    HWND first = Compose(RequestTo(Ann(0)), "First try");
    Click(first, IDOK);
    ExpectRelayed(4321, "First try");
    HWND second = Compose(RequestTo(Ann(0)), "Second note");
    Click(second, IDOK);
    ExpectRelayed(4321, "Second note");
    // A refusal for another addressee touches neither window.
    EXPECT_FALSE(DM_RelayAnswer(98765, FALSE, "another addressee"));

    // This refusal reaches first, the older of the two waiting windows; second stays disabled
    // until its own answer comes.
    EXPECT_TRUE(DM_RelayAnswer(4321, FALSE, "User 4321's mailbox is full."));
    PumpPending();
    HWND notice = FindInfo("(NUV) Message Not Delivered");
    ASSERT_TRUE(notice);
    EXPECT_EQ("User 4321's mailbox is full.", InfoText(notice));
    DestroyWindow(notice);
    ASSERT_TRUE(IsWindow(first));
    EXPECT_EQ("First try", ItemText(first, IDE_SEND_TEXT));
    EXPECT_EQ("Not delivered: User 4321's mailbox is full.", ItemText(first, IDT_SEND_STATUS));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(first, IDOK)));
    // The log records the refused message with a "(Not delivered) " prefix.
    ExpectLoggedOnce(4321, "(Not delivered) First try");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(second, IDOK)));

    logged.clear();
    EXPECT_TRUE(DM_RelayAnswer(4321, TRUE, ""));
    ASSERT_TRUE(Closed(second));
    ExpectLoggedOnce(4321, "Second note");
    EXPECT_TRUE(IsWindow(first));

    // Closed while waiting: the answer finds no window.
    Click(first, IDOK);
    ExpectRelayed(4321, "First try");
    DestroyWindow(first);
    // The destroyed window no longer waits, so the answer finds no taker.
    EXPECT_FALSE(DM_RelayAnswer(4321, TRUE, ""));
}

TEST_F(SendWindowTest, ServerSilent_TextKeptForAnotherTry)
{
    SendRequest request = RequestTo(Ann(0));
    // After 200 ms with no server answer, the window gives up waiting and re-enables Send.
    request.serverTimeoutMs = 200;
    HWND window = Compose(request, "Anyone?");
    Click(window, IDOK);
    ExpectRelayed(4321, "Anyone?");
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE; }));
    EXPECT_EQ("Anyone?", ItemText(window, IDE_SEND_TEXT));
    EXPECT_TRUE(logged.empty());
    // Past the timeout a late answer finds no waiting window.
    EXPECT_FALSE(DM_RelayAnswer(4321, TRUE, ""));
    DestroyWindow(window);
}

TEST_F(SendWindowTest, UnsendableInputIsRefusedInPlace)
{
    // Each case must be refused on the spot, with nothing sent or logged: an empty, zero or
    // over-32-bit NUV# (4294967296 is 2^32), empty text, or 2000 characters. The 2000 characters
    // reach the box because SetDlgItemTextA is not held by the edit limit.
    const struct {
        const char* name;
        USER_INFO_STRUCT user;
        const char* number;
        std::string text;
    } cases[] = {
        {"no NUV# typed", USER_INFO_STRUCT{}, "", "hi"},
        {"NUV# zero", USER_INFO_STRUCT{}, "0", "hi"},
        {"NUV# too large", USER_INFO_STRUCT{}, "4294967296", "hi"},
        {"empty text", Ann(0), "", ""},
        {"text over the limit", Ann(0), "", std::string(2000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = Compose(RequestTo(c.user), c.text);
        SetDlgItemTextA(window, IDE_SEND_NUMBER, c.number);
        Click(window, IDOK);
        PumpPending();
        EXPECT_TRUE(IsWindow(window));
        // A status line explains the refusal.
        EXPECT_FALSE(ItemText(window, IDT_SEND_STATUS).empty());
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDOK)));
        EXPECT_TRUE(logged.empty());
        EXPECT_TRUE(NothingOnServer());
        DestroyWindow(window);
    }
}

}  // namespace
