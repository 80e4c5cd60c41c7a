// The chat over real loopback connections: the invitation on the wire, both
// answers, two chat windows of this process talking to each other, and a
// chat window facing a scripted peer that sends what a sound client never
// would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ParleyRes.h"
#include "PeerMessages.h"
#include "ChatRig.h"
#include "RecvCounter.h"

#include <richedit.h>

#include "client_records.h"
#include "codes.h"
#include "facade.h"
#include "parley.h"

namespace {

const uint32_t ALICE = 1001;  // this client's user, the inviter
const uint32_t BOB = 2002;    // the invited contact
const char SUBJECT[] = "Quake tonight?";
void* const EVENT = reinterpret_cast<void*>(0x5150);

std::string Block(uint32_t sender, const std::string& subject, FILETIME time)
{
    EventHeader header = {};
    header.type = PEER_CHAT_INVITE;
    header.length = static_cast<uint16_t>(subject.size() + 1);
    header.sender = sender;
    std::memcpy(&header.time, &time, sizeof time);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + subject + '\0';
}

GOT_CHAT_INFO_STRUCT InviteInfo(const std::string& block, SOCKET socket)
{
    GOT_CHAT_INFO_STRUCT info = {};
    info.user = MakeUser(ALICE, "Alice", "127.0.0.1");
    info.ownNumber = BOB;
    info.socket = socket;
    info.eventData = const_cast<char*>(block.data());
    return info;
}

void Click(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string KeyFrame(uint32_t count, const std::string& text)
{
    return Frame(PEER_KEY, BuildKeyPayload(count, text));
}

// Everything the chat sends but the focus notices, which come and go with
// the test desktop's activation.
bool NextChatFrame(SOCKET socket, uint16_t* type, std::string* payload)
{
    do {
        if (!ReceiveFrame(socket, type, payload))
            return false;
    } while (*type == PEER_AWAY || *type == PEER_BACK);
    return true;
}

// Hot keys share one stamp per process: a test that fires one first lets
// any earlier one age out.
void WaitOutHotKeys()
{
    PumpFor(2100);
}

class ChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HoldCtrl(false);
        CountReleases();
        ASSERT_TRUE(ListenForPeers(listener_));
    }

    void TearDown() override
    {
        HoldCtrl(false);
        for (const char* name : {"NUVSendChat", "NUVGotChat", "NUVChat"})
            while (HWND window = FindOwnWindow(name))
                SendMessageA(window, WM_CLOSE, 0, 0);
        CloseAllNotices();
    }

    HWND Invite(const char* address)
    {
        DC_SendInvite(MakeUser(BOB, "Bob", address), ALICE, nullptr);
        HWND dialog = FindOwnWindow("NUVSendChat");
        if (dialog) {
            SetDlgItemTextA(dialog, IDE_INVITE_SUBJECT, SUBJECT);
            Click(dialog, IDB_INVITE);
        }
        return dialog;
    }

    // Invites Bob on this machine and takes the connection as he would.
    void InviteHere(OwnedSocket& connection, std::string* block)
    {
        ASSERT_TRUE(Invite("127.0.0.1"));
        ReceiveInvitation(connection, block);
    }

    // Takes the connection of an invitation sent and its event block as Bob would.
    void ReceiveInvitation(OwnedSocket& connection, std::string* block)
    {
        ASSERT_TRUE(AcceptPeer(listener_, connection));
        *block = ReceivePumping(connection.get(), sizeof(EventHeader));
        ASSERT_EQ(sizeof(EventHeader), block->size());
        uint16_t length;
        std::memcpy(&length, block->data() + 2, sizeof length);
        *block += ReceivePumping(connection.get(), length);
    }

    // Bob's scripted client accepts: the inviter's chat window faces it.
    HWND ChatWithScriptedPeer(OwnedSocket& connection)
    {
        std::string block;
        InviteHere(connection, &block);
        SendAll(connection.get(), Frame(PEER_CHAT_ACCEPT));
        PumpUntil([] { return FindOwnWindow("NUVChat") != nullptr; });
        return FindOwnWindow("NUVChat");
    }

    // Both sides in this process: Alice's invitation shown to "Bob" and
    // accepted there. Returns Alice's and Bob's chat windows, and the
    // connection Bob's window was handed.
    void OpenChatPair(HWND* alice, HWND* bob, SOCKET* bobConnection = nullptr)
    {
        OwnedSocket connection;
        std::string block;
        InviteHere(connection, &block);
        if (bobConnection)
            *bobConnection = connection.get();
        GOT_CHAT_INFO_STRUCT info = InviteInfo(block, connection.release());
        DC_ShowInvite(&info, EVENT);
        HWND shown = FindOwnWindow("NUVGotChat");
        ASSERT_TRUE(shown);
        Click(shown, IDB_GOT_ACCEPT);
        ASSERT_TRUE(PumpUntil([] { return CountOwnWindows("NUVChat") == 2; }));
        *alice = FindOwnWindow("NUVChat", "[NUV] Chatting with Bob");
        *bob = FindOwnWindow("NUVChat", "[NUV] Chatting with Alice");
        ASSERT_TRUE(*alice && *bob);
        EXPECT_EQ(1, ReleaseCount(EVENT));
        EXPECT_FALSE(FindOwnWindow("NUVGotChat"));
    }

    OwnedSocket listener_;
};

TEST_F(ChatTest, InvitationGoesOutAsAnEventBlockWithTheSubject)
{
    OwnedSocket connection;
    std::string block;
    InviteHere(connection, &block);
    EventHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    EXPECT_EQ(PEER_CHAT_INVITE, header.type);
    EXPECT_EQ(sizeof SUBJECT, header.length);
    EXPECT_EQ(ALICE, header.sender);
    EXPECT_EQ(0u, header.time.low);
    EXPECT_EQ(0u, header.time.high);
    EXPECT_EQ(std::string(SUBJECT, sizeof SUBJECT), block.substr(sizeof header));
    HWND dialog = FindOwnWindow("NUVSendChat");
    EXPECT_EQ("Sent Chat Invite. Waiting for Reply...", TextOf(GetDlgItem(dialog, IDT_INVITE_STATUS)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDB_INVITE)));

    Click(dialog, IDCANCEL);
    EXPECT_TRUE(WaitForClose(connection.get()));
    EXPECT_FALSE(FindOwnWindow("NUVSendChat"));
}

// Tab in the subject goes to Invite, and Ctrl+Enter there invites as Invite
// does; neither key reaches the subject.
TEST_F(ChatTest, TabAndCtrlEnterInTheSubjectServeTheInviteButton)
{
    DC_SendInvite(MakeUser(BOB, "Bob", "127.0.0.1"), ALICE, nullptr);
    HWND dialog = FindOwnWindow("NUVSendChat");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(TabThenCtrlEnter(dialog, IDE_INVITE_SUBJECT, IDB_INVITE, SUBJECT));
    OwnedSocket connection;
    std::string block;
    ASSERT_NO_FATAL_FAILURE(ReceiveInvitation(connection, &block));
    EXPECT_EQ(std::string(SUBJECT, sizeof SUBJECT), block.substr(sizeof(EventHeader)));
}

TEST_F(ChatTest, DeclineIsReportedAndNothingAfterItReachesTheClosedDialog)
{
    OwnedSocket connection;
    std::string block;
    InviteHere(connection, &block);
    SendAll(connection.get(), Frame(PEER_CHAT_DECLINE) + Frame(PEER_CHAT_ACCEPT) + KeyFrame(1, "x"));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Your chat invitation was declined."); }));
    EXPECT_TRUE(WaitForClose(connection.get()));
    EXPECT_FALSE(FindOwnWindow("NUVSendChat"));
    EXPECT_FALSE(FindOwnWindow("NUVChat"));
}

TEST_F(ChatTest, UnreachablePeerIsReported)
{
    // The listener holds 127.0.0.1:2655, so nothing can listen for 127.0.0.2.
    ASSERT_TRUE(Invite("127.0.0.2"));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Could not connect. User has gone offline."); }));
    EXPECT_TRUE(PumpUntil([] { return FindOwnWindow("NUVSendChat") == nullptr; }));
}

TEST_F(ChatTest, KeysTypedInOneWindowShowInTheOther)
{
    HWND alice, bob;
    ASSERT_NO_FATAL_FAILURE(OpenChatPair(&alice, &bob));
    HWND typing = GetDlgItem(alice, IDE_CHAT_TYPING);
    for (UINT key : {UINT('H'), UINT('I'), UINT(VK_BACK), UINT(VK_RETURN), UINT(VK_LEFT), UINT('X')})
        PressKey(typing, key);
    HWND shown = GetDlgItem(bob, IDE_CHAT_PEER);
    EXPECT_TRUE(PumpUntil([&] { return BoxText(shown) == "h\nx"; })) << BoxText(shown);

    PressKey(GetDlgItem(bob, IDE_CHAT_TYPING), 'Y');
    EXPECT_TRUE(PumpUntil([&] { return BoxText(GetDlgItem(alice, IDE_CHAT_PEER)) == "y"; }));
}

// Whatever the user has selected or clicked in the peer's box, the next key
// of the peer's goes at the end and replaces nothing.
TEST_F(ChatTest, PeerKeysGoAtTheEndWhereverTheUserLeftTheCaret)
{
    HWND alice, bob;
    ASSERT_NO_FATAL_FAILURE(OpenChatPair(&alice, &bob));
    HWND typing = GetDlgItem(alice, IDE_CHAT_TYPING);
    HWND shown = GetDlgItem(bob, IDE_CHAT_PEER);
    PressKey(typing, 'H');
    PressKey(typing, 'I');
    ASSERT_TRUE(PumpUntil([&] { return BoxText(shown) == "hi"; })) << BoxText(shown);
    const int END = -2;  // the box's text length when the case comes
    const struct {
        int from, to;
        const char* expected;
    } cases[] = {{0, 0, "hix"}, {0, 1, "hixx"}, {0, END, "hixxx"}, {1, END, "hixxxx"}, {END, END, "hixxxxx"}};
    for (const auto& c : cases) {
        const int length = GetWindowTextLengthA(shown);
        SendMessageA(shown, EM_SETSEL, c.from == END ? length : c.from, c.to == END ? length : c.to);
        PressKey(typing, 'X');
        EXPECT_TRUE(PumpUntil([&] { return BoxText(shown) == c.expected; }))
            << "selection " << c.from << ".." << c.to << ": " << BoxText(shown);
    }
}

// A key must not wait in the sender's socket for the peer to acknowledge the
// one before (which a peer may delay by tens of milliseconds).
TEST_F(ChatTest, ChatConnectionSendsEachKeyAtOnce)
{
    HWND alice, bob;
    SOCKET connection = INVALID_SOCKET;
    ASSERT_NO_FATAL_FAILURE(OpenChatPair(&alice, &bob, &connection));
    BOOL noDelay = FALSE;
    int size = sizeof noDelay;
    ASSERT_EQ(0, getsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), &size));
    EXPECT_TRUE(noDelay);
}

TEST_F(ChatTest, PasteArrivesWholeUpToTheLimit)
{
    HWND alice, bob;
    ASSERT_NO_FATAL_FAILURE(OpenChatPair(&alice, &bob));
    HWND typing = GetDlgItem(alice, IDE_CHAT_TYPING);
    HWND shown = GetDlgItem(bob, IDE_CHAT_PEER);
    const std::string longest(MAX_KEY_TEXT, 'p');

    PutOnClipboard(longest);
    HoldCtrl(true);
    PressKey(typing, 'V');
    EXPECT_TRUE(PumpUntil([&] { return BoxText(shown) == longest; })) << BoxText(shown).size();

    PutOnClipboard(std::string(MAX_KEY_TEXT + 1, 'q'));
    PressKey(typing, 'V');
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Can't paste more than 2KB."); }));
    HoldCtrl(false);
    PressKey(typing, 'Z');
    EXPECT_TRUE(PumpUntil([&] { return BoxText(shown).size() > longest.size(); }));
    EXPECT_EQ(longest + "z", BoxText(shown));
}

TEST_F(ChatTest, PeerClosingIsReportedAndTheWindowStays)
{
    HWND alice, bob;
    ASSERT_NO_FATAL_FAILURE(OpenChatPair(&alice, &bob));
    SendMessageA(alice, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(GetDlgItem(bob, IDT_CHAT_STATUS)) == "Alice (User Disconnected)"; }));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Other party has closed connection."); }));
    EXPECT_TRUE(IsWindow(bob));
    EXPECT_FALSE(IsWindow(alice));
}

TEST_F(ChatTest, HotKeysFireAtMostOnceInTwoSeconds)
{
    OwnedSocket connection;
    HWND chat = ChatWithScriptedPeer(connection);
    ASSERT_TRUE(chat);
    HWND typing = GetDlgItem(chat, IDE_CHAT_TYPING);
    uint16_t type;
    std::string payload;

    WaitOutHotKeys();
    HoldCtrl(true);
    PressKey(typing, 'G');
    PressKey(typing, 'G');
    ASSERT_TRUE(NextChatFrame(connection.get(), &type, &payload));
    EXPECT_EQ(PEER_BEEP, type);
    EXPECT_EQ("", payload);
    ASSERT_TRUE(NextChatFrame(connection.get(), &type, &payload));
    EXPECT_EQ(PEER_KEY, type);  // the second press is an ordinary key
    EXPECT_EQ(BuildKeyPayload(1, "\x07"), payload);

    WaitOutHotKeys();
    PressKey(typing, 'S');
    ASSERT_TRUE(NextChatFrame(connection.get(), &type, &payload));
    HoldCtrl(false);
    EXPECT_EQ(PEER_SLEEP, type);
    EXPECT_TRUE(IsIconic(chat));

    // A key from the peer wakes a window put to sleep with Ctrl+S...
    SendAll(connection.get(), KeyFrame(1, "q"));
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(chat); }));
    // ...but not one minimised otherwise.
    ShowWindow(chat, SW_MINIMIZE);
    SendAll(connection.get(), KeyFrame(1, "r"));
    EXPECT_TRUE(PumpUntil([&] { return BoxText(GetDlgItem(chat, IDE_CHAT_PEER)) == "qr"; }));
    EXPECT_TRUE(IsIconic(chat));
}

TEST_F(ChatTest, PeerNoticesSetTheStatusLine)
{
    OwnedSocket connection;
    HWND chat = ChatWithScriptedPeer(connection);
    ASSERT_TRUE(chat);
    struct Case {
        uint16_t type;
        const char* status;
    };
    const Case cases[] = {
        {PEER_AWAY, "Bob (Away)"},
        {PEER_SLEEP, "Bob (Sleep Mode)"},
        {PEER_BACK, "Bob"},
        {PEER_AWAY, "Bob (Away)"},
    };
    HWND status = GetDlgItem(chat, IDT_CHAT_STATUS);
    for (const Case& c : cases) {
        SendAll(connection.get(), Frame(c.type));
        EXPECT_TRUE(PumpUntil([&] { return TextOf(status) == c.status; })) << c.status;
    }
}

TEST_F(ChatTest, HostileFloodIsHandledInOrderAndCloseComesLast)
{
    OwnedSocket connection;
    HWND chat = ChatWithScriptedPeer(connection);
    ASSERT_TRUE(chat);
    std::string unterminated = BuildKeyPayload(1, "zz");
    unterminated.resize(4 + 2);
    std::string flood = KeyFrame(1, "a") + Frame(4242, "junk") + Frame(PEER_KEY, unterminated) +
                        Frame(PEER_KEY, std::string("\x10\x27\0\0y\0", 6)) + Frame(PEER_KEY, "\x01") +
                        Frame(PEER_CHAT_ACCEPT) + Frame(PEER_FILE_BLOCK, std::string(2040, 'f')) + KeyFrame(2, "d") +
                        KeyFrame(0, "") + KeyFrame(1, "b");
    for (int i = 0; i < 300; ++i)
        flood += KeyFrame(1, "c");
    flood += KeyFrame(1, "k").substr(0, 7);  // cut off mid-message
    ASSERT_TRUE(SendAll(connection.get(), flood));
    shutdown(connection.get(), SD_SEND);

    HWND status = GetDlgItem(chat, IDT_CHAT_STATUS);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(status) == "Bob (User Disconnected)"; }));
    EXPECT_EQ("ab" + std::string(300, 'c'), BoxText(GetDlgItem(chat, IDE_CHAT_PEER)));
    EXPECT_TRUE(PumpUntil([] { return TakeNotice("Other party has closed connection."); }));
}

TEST_F(ChatTest, MessageSplitOverReadsIsHandledWhenWhole)
{
    OwnedSocket connection;
    HWND chat = ChatWithScriptedPeer(connection);
    ASSERT_TRUE(chat);
    const std::string frame = KeyFrame(1, "k");
    SendAll(connection.get(), frame.substr(0, 6));
    PumpFor(200);
    HWND shown = GetDlgItem(chat, IDE_CHAT_PEER);
    EXPECT_EQ("", BoxText(shown));
    SendAll(connection.get(), frame.substr(6));
    EXPECT_TRUE(PumpUntil([&] { return BoxText(shown) == "k"; }));
}

// A read notice needs one recv: the socket layer notices again while bytes
// are left, and a second recv would only find the socket empty.
TEST_F(ChatTest, EachReadNoticeReadsTheSocketOnce)
{
    ASSERT_TRUE(CountRecvCalls("parley.dll"));
    OwnedSocket connection;
    HWND chat = ChatWithScriptedPeer(connection);
    ASSERT_TRUE(chat);
    HWND shown = GetDlgItem(chat, IDE_CHAT_PEER);
    for (const char* keys : {"a", "bc", "def"}) {
        std::string frames;
        for (const char* key = keys; *key; ++key)
            frames += KeyFrame(1, std::string(1, *key));
        const std::string expected = BoxText(shown) + keys;
        CountedRecv() = {};
        ASSERT_TRUE(SendAll(connection.get(), frames));
        EXPECT_TRUE(PumpUntil([&] { return BoxText(shown) == expected; })) << keys;
        PumpFor(100);
        EXPECT_EQ(0, CountedRecv().emptyReads) << keys << ": recv calls that found nothing to read";
    }
}

// However the bytes are cut on the way, and however many more wait than
// one read takes, every message is shown, in order.
TEST_F(ChatTest, EveryByteIsTakenWhateverPiecesItComesIn)
{
    OwnedSocket connection;
    HWND chat = ChatWithScriptedPeer(connection);
    ASSERT_TRUE(chat);
    HWND shown = GetDlgItem(chat, IDE_CHAT_PEER);
    std::string bytes = KeyFrame(1, "x");
    // More than the link reads at once, in messages the chat passes over.
    for (int i = 0; i < 40; ++i)
        bytes += Frame(PEER_FILE_BLOCK, std::string(2040, 'f'));
    bytes += KeyFrame(1, "y") + KeyFrame(1, "z");
    struct Case {
        size_t piece;  // bytes per send
        const char* name;
    };
    const Case cases[] = {{bytes.size(), "all at once"}, {4096, "4 KB"}, {7, "7 bytes"}, {1, "one byte"}};
    std::string expected;
    for (const Case& c : cases) {
        // The small pieces would take long for the whole flood: their run
        // keeps to the first and last messages.
        const std::string run = c.piece >= 4096 ? bytes : KeyFrame(1, "x") + KeyFrame(1, "y") + KeyFrame(1, "z");
        for (size_t at = 0; at < run.size(); at += c.piece) {
            ASSERT_TRUE(SendAll(connection.get(), run.substr(at, c.piece))) << c.name;
            if (c.piece < 4096)
                PumpFor(1);
        }
        expected += "xyz";
        EXPECT_TRUE(PumpUntil([&] { return BoxText(shown) == expected; })) << c.name << ": " << BoxText(shown);
    }
}

// The colour of a rich edit box's whole text.
COLORREF TextColourOf(HWND box)
{
    SendMessageA(box, EM_SETSEL, 0, -1);
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    SendMessageA(box, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format.crTextColor;
}

// The received invitation, fed a socket pair: Bob's side alone.
class GotInviteTest : public ::testing::Test {
protected:
    void SetUp() override { CountReleases(); }

    void TearDown() override
    {
        for (const char* name : {"NUVGotChat", "NUVChat"})
            while (HWND window = FindOwnWindow(name))
                SendMessageA(window, WM_CLOSE, 0, 0);
    }
};

TEST_F(GotInviteTest, ShowsSenderArrivalAndSubject)
{
    OwnedSocket inviter, invited;
    ASSERT_TRUE(ConnectedPair(inviter, invited));
    const FILETIME arrival = {0x8B6C0000u, 0x01BD96F1u};
    const std::string block = Block(ALICE, SUBJECT, arrival);
    GOT_CHAT_INFO_STRUCT info = InviteInfo(block, invited.release());
    DC_ShowInvite(&info, EVENT);
    info = GOT_CHAT_INFO_STRUCT{};  // the dialog keeps its own copy
    HWND dialog = FindOwnWindow("NUVGotChat");
    ASSERT_TRUE(dialog);
    EXPECT_EQ("(NUV) Chat Invitation from: (1001)", TextOf(dialog));
    EXPECT_EQ("1001", TextOf(GetDlgItem(dialog, IDT_GOT_NUMBER)));
    EXPECT_EQ("Alice", TextOf(GetDlgItem(dialog, IDT_GOT_NICK)));
    EXPECT_EQ(SUBJECT, BoxText(GetDlgItem(dialog, IDE_GOT_SUBJECT)));
    // Set as a whole, the subject still shows green on the black box.
    EXPECT_EQ(RGB(0, 255, 0), TextColourOf(GetDlgItem(dialog, IDE_GOT_SUBJECT)));
    char formatted[DW_FORMAT_FT_SIZE] = {};
    DW_FormatFT(arrival, formatted);
    EXPECT_EQ(formatted, TextOf(GetDlgItem(dialog, IDT_GOT_DATE)) + " " + TextOf(GetDlgItem(dialog, IDT_GOT_TIME)));
    EXPECT_EQ(0, ReleaseCount(EVENT));
}

// Declining answers the inviter and closes, and releases the event once into
// the contact list's table; without one (the library is not loaded, or has
// gone) the answer still goes out and nothing is released into it.
TEST_F(GotInviteTest, EveryWayOfDecliningAnswersClosesAndReleasesOnce)
{
    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool table;
    };
    const Way ways[] = {
        {"Decline button", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), true},
        {"close box", WM_CLOSE, 0, true},
        {"Decline button without the table", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), false},
    };
    for (const Way& way : ways) {
        CountReleases();
        if (!way.table)
            DC_SetHooks(nullptr);
        OwnedSocket inviter, invited;
        ASSERT_TRUE(ConnectedPair(inviter, invited));
        const std::string block = Block(ALICE, SUBJECT, FILETIME{});
        GOT_CHAT_INFO_STRUCT info = InviteInfo(block, invited.release());
        DC_ShowInvite(&info, EVENT);
        HWND dialog = FindOwnWindow("NUVGotChat");
        ASSERT_TRUE(dialog) << way.name;
        SendMessageA(dialog, way.message, way.wParam, 0);

        uint16_t type = 0;
        std::string payload = "unread";
        EXPECT_TRUE(ReceiveFrame(inviter.get(), &type, &payload)) << way.name;
        EXPECT_EQ(PEER_CHAT_DECLINE, type) << way.name;
        EXPECT_EQ("", payload) << way.name;
        EXPECT_TRUE(WaitForClose(inviter.get())) << way.name;
        EXPECT_FALSE(IsWindow(dialog)) << way.name;
        EXPECT_EQ(way.table ? 1 : 0, ReleaseCount(EVENT)) << way.name;
    }
}

TEST_F(GotInviteTest, RelayedInvitationWithoutConnectionStillOpensTheChat)
{
    const std::string block = Block(ALICE, SUBJECT, FILETIME{});
    GOT_CHAT_INFO_STRUCT info = InviteInfo(block, 0);
    DC_ShowInvite(&info, EVENT);
    HWND dialog = FindOwnWindow("NUVGotChat");
    ASSERT_TRUE(dialog);
    Click(dialog, IDB_GOT_ACCEPT);
    HWND chat = FindOwnWindow("NUVChat", "[NUV] Chatting with Alice");
    ASSERT_TRUE(chat);
    PressKey(GetDlgItem(chat, IDE_CHAT_TYPING), 'A');
    PumpFor(100);
    EXPECT_TRUE(IsWindow(chat));
    EXPECT_EQ(1, ReleaseCount(EVENT));
}

}  // namespace
