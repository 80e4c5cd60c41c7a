// roster.dll as the main program and the socket layer use it. The library
// reads list.dat when it is started (DU_Init), so every test lays out its
// files first and then loads the DLL; shutting it down (DU_Shutdown) writes
// list.dat and message files.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RosterFixture.h"

namespace {

const uint32_t CONTACT = 42;
const uint32_t STRANGER = 777;

FILETIME_RAW TimeOf(const std::string& block)
{
    FILETIME_RAW time;
    std::memcpy(&time, block.data() + 8, sizeof time);
    return time;
}

// ---- sockets -----------------------------------------------------------

class Socket {
public:
    explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
    ~Socket()
    {
        if (s_ != INVALID_SOCKET)
            closesocket(s_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET get() const { return s_; }
    // Handed to the library, which closes it.
    SOCKET release()
    {
        SOCKET s = s_;
        s_ = INVALID_SOCKET;
        return s;
    }

private:
    SOCKET s_;
};

// Both ends of a loopback connection: `near` is what the listener would hand
// DU_NewEvent, `far` the sending client.
struct SocketPair {
    SocketPair()
    {
        Socket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener.get(), 1);
        getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
        far_ = std::make_unique<Socket>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        connect(far_->get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        near_ = std::make_unique<Socket>(accept(listener.get(), nullptr, nullptr));
        DWORD timeoutMs = 5000;
        setsockopt(far_->get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeoutMs), sizeof timeoutMs);
    }
    unsigned handOver() { return static_cast<unsigned>(near_->release()); }
    // The near end lent to the library, which must not close it.
    unsigned lend() const { return static_cast<unsigned>(near_->get()); }
    // What the library wrote within `ms`, without waiting for a close.
    std::string sentWithin(int ms)
    {
        std::string bytes;
        char buffer[1024];
        fd_set readable;
        for (;;) {
            FD_ZERO(&readable);
            FD_SET(far_->get(), &readable);
            timeval wait = {0, ms * 1000};
            if (select(0, &readable, nullptr, nullptr, &wait) != 1)
                return bytes;
            const int got = recv(far_->get(), buffer, sizeof buffer, 0);
            if (got <= 0)
                return bytes;
            bytes.append(buffer, got);
        }
    }
    // Everything the library wrote before closing its end; "<open>" appended
    // when it did not close within the receive timeout.
    std::string received()
    {
        std::string bytes;
        char buffer[1024];
        for (;;) {
            const int got = recv(far_->get(), buffer, sizeof buffer, 0);
            if (got == 0)
                return bytes;
            if (got < 0)
                return bytes + "<open>";
            bytes.append(buffer, got);
        }
    }

private:
    std::unique_ptr<Socket> near_;
    std::unique_ptr<Socket> far_;
};

// ---- list.dat ----------------------------------------------------------

TEST_F(RosterDll, ListFileRoundTripsByteForByteThroughLoadAndUnload)
{
    const std::string file = Bytes(Record(3, "alpha")) + Bytes(Record(1, "Bravo")) + Bytes(Record(2, "charlie"));
    WriteBytes("list.dat", file);
    load();
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), file);
}

// The data folder is listed once at load: a message file is found whatever
// the letter case of its name, and only contacts with one get messages.
TEST_F(RosterDll, LoadKeepsTheFirstOfEachNumberAndRestoresMessagesByFile)
{
    WriteBytes(".\\data\\4.TMP", Message(4, "kept"));
    loadWith({Record(3, "alpha"), Record(4, "bravo"), Record(3, "again")});
    EXPECT_TRUE(doNextEvent());
    EXPECT_FALSE(doNextEvent());
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(3, "alpha")) + Bytes(Record(4, "bravo")));
}

TEST_F(RosterDll, CutListFileKeepsEveryWholeRecord)
{
    const std::string whole = Bytes(Record(3, "alpha")) + Bytes(Record(1, "bravo"));
    WriteBytes("list.dat", whole + Bytes(Record(9, "cut")).substr(0, 100));
    load();
    EXPECT_TRUE(isVar(3, 1100));
    EXPECT_TRUE(isVar(1, 1100));
    EXPECT_FALSE(isVar(9, 1100));
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), whole);
}

TEST_F(RosterDll, FailedSaveKeepsTheOldListAndIsReported)
{
    const std::string old = Bytes(Record(3, "alpha"));
    loadWith({Record(3, "alpha")});
    // A folder where the new list would be written makes the write fail.
    ASSERT_TRUE(CreateDirectoryA("list.dat.new", nullptr));
    addUser(Record(4, "bravo"), false);
    addUser(Record(5, "charlie"), false);
    EXPECT_EQ(ReadBytes("list.dat"), old);
    // Told once, by a box the main window opens later, not one per failure.
    window.pump();
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].substr(0, 11), "NUV Error: ");
    RemoveDirectoryA("list.dat.new");
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), old + Bytes(Record(4, "bravo")) + Bytes(Record(5, "charlie")));
}

TEST_F(RosterDll, AddingAKnownUserChangesNothing)
{
    loadWith({Record(3, "alpha")});
    DeleteFileA("list.dat");
    addUser(Record(3, "someone else"), false);
    EXPECT_FALSE(Exists("list.dat"));
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(3, "alpha")));
}

// Loading and unloading the library touch no file: that would run under
// the loader lock. The list is read at the start call and written at the
// shutdown call, and a shutdown of a list never read leaves the file alone.
TEST_F(RosterDll, ListIsReadAtStartAndWrittenAtShutdownOnly)
{
    attach();
    WriteBytes("list.dat", Bytes(Record(3, "alpha")));
    get<void (*)(void*)>("DU_Init")(window.handle());
    EXPECT_TRUE(isVar(3, 1100));
    addUser(Record(4, "bravo"), true);
    get<void (*)()>("DU_Shutdown")();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(3, "alpha")) + Bytes(Record(4, "bravo")));
    // Shut down, the contacts are gone; a second shutdown writes nothing.
    EXPECT_FALSE(isVar(3, 1100));
    WriteBytes("list.dat", Bytes(Record(5, "charlie")));
    get<void (*)()>("DU_Shutdown")();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(5, "charlie")));
    detach();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(5, "charlie")));
}

TEST_F(RosterDll, ShutdownWithoutStartKeepsTheList)
{
    WriteBytes("list.dat", Bytes(Record(3, "alpha")));
    attach();
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(3, "alpha")));
}

TEST_F(RosterDll, InteractiveAddSavesAtOnce)
{
    load();
    addUser(Record(8, "new"), false);
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(8, "new")));
}

// ---- server news -------------------------------------------------------

TEST_F(RosterDll, UserInfoReplacesOnlyThePublicFrontPassedThroughStrip)
{
    const USER_INFO_STRUCT stored = Record(3, "alpha");
    loadWith({stored});
    SEARCH_INFO_STRUCT reply;
    std::memset(&reply, 'N', sizeof reply);
    reply.userNumber = 3;
    std::strcpy(reply.email, "a\tb@example.org");
    std::strcpy(reply.firstName, "Ann");
    std::strcpy(reply.lastName, "Lee  ");
    get<void (*)(SEARCH_INFO_STRUCT*)>("DW_GotInfoRes")(&reply);
    SEARCH_INFO_STRUCT unknown = {};
    unknown.userNumber = 99;
    get<void (*)(SEARCH_INFO_STRUCT*)>("DW_GotInfoRes")(&unknown);
    unload();

    USER_INFO_STRUCT expected = stored;
    std::memset(&expected, 0, 128);
    expected.userNumber = 3;
    std::strcpy(expected.email, "a b@example.org");
    std::memset(expected.nickname, 'N', 20);  // the unterminated field loses its last byte
    std::strcpy(expected.firstName, "Ann");
    std::strcpy(expected.lastName, "Lee");
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(expected));
}

TEST_F(RosterDll, AddressReplyUpdatesOnlyThatContact)
{
    loadWith({Record(3, "alpha"), Record(4, "bravo")});
    IP_INFO_STRUCT reply = {4, 0x0a0b0c0d};
    get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&reply);
    IP_INFO_STRUCT stranger = {99, 0x01010101};
    get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&stranger);
    unload();
    USER_INFO_STRUCT bravo = Record(4, "bravo");
    bravo.address = 0x0a0b0c0d;
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(3, "alpha")) + Bytes(bravo));
}

// A contact added from a search comes without a usable address: its first
// ping goes nowhere, so the address the server gives next is pinged too.
TEST_F(RosterDll, InteractiveAddPingsTheAddressTheServerGives)
{
    PingCatcher pings;
    ASSERT_TRUE(pings.bound());
    load();
    addUser(Record(8, "new"), false);
    IP_INFO_STRUCT reply = {8, pings.address()};
    get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&reply);
    PingCatcher::Seen seen;
    EXPECT_TRUE(pings.next(5000, &seen));
}

TEST_F(RosterDll, StatusNewsSortsOnlineContactsFirstAndAnswersQueries)
{
    loadWith({Record(3, "alpha"), Record(4, "bravo")});
    info(4, 300, true);
    EXPECT_TRUE(isVar(4, 1300));
    EXPECT_FALSE(isVar(4, 1100));
    EXPECT_FALSE(isVar(4, 300));
    EXPECT_FALSE(isVar(99, 1100));
    ASSERT_NE(getVar(4, 10), nullptr);
    uint16_t status;
    std::memcpy(&status, getVar(4, 10), sizeof status);
    EXPECT_EQ(status, 300);
    EXPECT_EQ(*getVar(4, 5), 0);
    EXPECT_EQ(getVar(4, 7), nullptr);
    EXPECT_EQ(getVar(0, 5), nullptr);  // nothing selected
    EXPECT_EQ(getVar(99, 10), nullptr);

    unsigned short shown = 0;
    auto showAway = get<bool (*)(unsigned long, bool, unsigned short*)>("DU_ShowAway");
    EXPECT_FALSE(showAway(4, false, &shown));
    EXPECT_EQ(shown, 300);
    EXPECT_TRUE(showAway(4, true, nullptr));
    EXPECT_TRUE(showAway(4, false, nullptr));
    EXPECT_FALSE(showAway(99, true, &shown));

    unload();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(4, "bravo")) + Bytes(Record(3, "alpha")));
}

TEST_F(RosterDll, GoingOfflineMarksEveryContactOffline)
{
    loadWith({Record(3, "alpha")});
    info(3, 600, true);
    get<void (*)()>("DU_Offline")();
    EXPECT_TRUE(isVar(3, 1100));
}

// ---- events ------------------------------------------------------------

TEST_F(RosterDll, LiveMessageIsAnsweredStampedStoredAndLogged)
{
    loadWith({Record(CONTACT, "alpha")});
    SocketPair pair;
    const std::string block = Message(CONTACT, "hello there");
    newEvent(block, pair.handOver(), false);

    EXPECT_EQ(pair.received(), std::string(1, '\0'));
    const std::string stored = ReadBytes(MessageFile(CONTACT).c_str());
    ASSERT_EQ(stored.size(), block.size());
    EXPECT_EQ(stored.substr(0, 8), block.substr(0, 8));
    EXPECT_EQ(stored.substr(16), block.substr(16));
    EXPECT_NE(TimeOf(stored).high, 9u);  // stamped with the time of receipt

    const std::string log = ReadBytes(".\\data\\42.clg");
    const std::string text("hello there", 12);
    ASSERT_EQ(log.size(), 20 + text.size());
    EXPECT_EQ(log.substr(0, 8), std::string("\x0c\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(log.substr(16, text.size()), text);

    std::string icon, title;
    EXPECT_TRUE(eventIcon(&icon, &title));
    EXPECT_EQ(icon, "Msg");
    EXPECT_EQ(title, "(Message from alpha)");
}

TEST_F(RosterDll, MessageIsAnsweredWithTheTextForTheOwnStatus)
{
    const std::string longText(300, 'n');
    const struct {
        unsigned status;
        const char* awayText;
        const char* naText;
        std::string answer;
    } cases[] = {
        {300, "away", "na", std::string(1, '\0')},
        {400, "gone fishing", "na", "gone fishing" + std::string(238, '\0')},
        {500, "away", longText.c_str(), longText.substr(0, 250)},
        {400, nullptr, "na", std::string(1, '\0')},
        {500, "away", "", std::string(250, '\0')},
        {600, "away", "na", std::string(1, '\0')},
    };
    loadWith({Record(CONTACT, "alpha")});
    for (const auto& c : cases) {
        DeleteFileA(".\\data\\away.msg");
        if (c.awayText)
            WriteBytes(".\\data\\away.msg", c.awayText);
        WriteBytes(".\\data\\na.msg", c.naText);
        window.ownStatus = c.status;
        SocketPair pair;
        newEvent(Message(CONTACT, "hi"), pair.handOver(), false);
        EXPECT_EQ(pair.received(), c.answer) << "status " << c.status;
    }
}

TEST_F(RosterDll, RelayedMessageFromAContactKeepsItsTimeAndIsWrittenAtOnce)
{
    loadWith({Record(CONTACT, "alpha")});
    const std::string block = Message(CONTACT, "stored for you");
    newEvent(block, 0, true);
    // The server has let go of it: a crash now must not lose it.
    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()), block);
    EXPECT_TRUE(Exists(".\\data\\42.clg"));
    unload();
    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()), block);
}

// A run killed in the middle of an append leaves a cut record; records
// appended behind it could never be read, so the first append of the next
// run cuts it off. Records the readers stop at go the same way.
TEST_F(RosterDll, ACommLogCutByAKilledRunIsMendedAtTheNextAppend)
{
    auto record = [](const std::string& text) {
        std::string bytes(16, '\0');
        const uint32_t length = static_cast<uint32_t>(text.size() + 1);
        std::memcpy(&bytes[0], &length, 4);
        return bytes + text + std::string(5, '\0');
    };
    std::string unreadable(16, '\0');
    unreadable[1] = 0x10;  // 4096 bytes of text
    const std::string whole = record("first") + record("second");
    const struct {
        const char* why;
        std::string tail;
    } cases[] = {
        {"cut in the head", record("third").substr(0, 10)},
        {"cut in the text", record("third").substr(0, 19)},
        {"cut in the zero tail", record("third").substr(0, 23)},
        {"a head announcing too long a text", unreadable + "rest"},
    };
    for (const auto& c : cases) {
        CreateDirectoryA(".\\data", nullptr);
        WriteBytes(".\\data\\42.clg", whole + c.tail);
        // The last case's messages are no unread ones of this run: new
        // messages, not the server's copies of those.
        DeleteFileA(MessageFile(CONTACT).c_str());
        loadWith({Record(CONTACT, "alpha")});
        newEvent(Message(CONTACT, "after"), 0, true);
        newEvent(Message(CONTACT, "again"), 0, true);
        const std::string log = ReadBytes(".\\data\\42.clg");
        ASSERT_EQ(log.size(), whole.size() + 2 * record("after").size()) << c.why;
        EXPECT_EQ(log.substr(0, whole.size()), whole) << c.why;
        EXPECT_EQ(log.substr(whole.size() + 16, 6), std::string("after", 6)) << c.why;
        EXPECT_EQ(log.substr(log.size() - 10, 6), std::string("again", 6)) << c.why;
        unload();
    }
}

TEST_F(RosterDll, UnknownSenderBecomesATemporaryContactThatIsNotSaved)
{
    loadWith({Record(CONTACT, "alpha")});
    SocketPair pair;
    newEvent(Message(STRANGER, "who am I"), pair.handOver(), true);
    EXPECT_EQ(pair.received(), std::string(1, '\0'));  // live although relayed
    EXPECT_TRUE(isVar(STRANGER, 5));
    ASSERT_NE(getVar(STRANGER, 5), nullptr);
    EXPECT_EQ(*getVar(STRANGER, 5), 1);
    std::string icon, title;
    EXPECT_TRUE(eventIcon(&icon, &title));
    EXPECT_EQ(title, "(Message from 777)");
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(CONTACT, "alpha")));
    EXPECT_EQ(ReadBytes(MessageFile(STRANGER).c_str()).size(), Message(STRANGER, "who am I").size());
}

// One message by two roads: a direct send the receiver took too late for
// its sender, who then sent it through the server; or the server's copy
// sent again. The sender's stamp makes the copies the same to the byte, and
// the user sees, stores and logs the message once. A copy that came
// directly still hears that the message arrived.
TEST_F(RosterDll, TheSecondCopyOfAMessageIsDroppedWhicheverRoadItTakes)
{
    enum Road { DIRECT, RELAYED, REFUSED_DIRECT, STORED_BY_THE_LAST_RUN };
    const struct {
        const char* why;
        Road first, second;
    } cases[] = {
        {"direct, then the server", DIRECT, RELAYED},
        {"the server, then the late direct one", RELAYED, DIRECT},
        {"the server's copy sent again", RELAYED, RELAYED},
        {"a direct copy from a stranger's address counts for nothing", REFUSED_DIRECT, RELAYED},
        {"the same from a peer twice", DIRECT, DIRECT},
        {"a copy from another address is refused, not answered", DIRECT, REFUSED_DIRECT},
        // Killed after storing it, before telling the server.
        {"the server's copy again after a restart", STORED_BY_THE_LAST_RUN, RELAYED},
    };
    const std::string text("only once", 10);
    const std::string block = Block(1060, CONTACT, text, {0x12345678, 0x01DC2A00});
    for (const auto& c : cases) {
        ClearFolder();
        if (c.first == STORED_BY_THE_LAST_RUN) {
            CreateDirectoryA(".\\data", nullptr);
            WriteBytes(MessageFile(CONTACT).c_str(), block);
        }
        loadWith({Record(CONTACT, "alpha")});
        for (Road road : {c.first, c.second}) {
            if (road == STORED_BY_THE_LAST_RUN)
                continue;
            if (road == RELAYED) {
                newEvent(block, 0, true);
                continue;
            }
            SocketPair pair;
            const bool honest = road == DIRECT;
            newEvent(block, pair.handOver(), false, WHOLE_BLOCK, honest ? TEST_NET_ADDRESS : OTHER_NET_ADDRESS);
            EXPECT_EQ(pair.received(), honest ? std::string(1, '\0') : "") << c.why;
        }
        // Once, with its time as the road it came first by sets it.
        EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()).size(), block.size()) << c.why;
        // The last run logged its copy in its own time.
        const size_t logged = c.first == STORED_BY_THE_LAST_RUN ? 0 : 1;
        EXPECT_EQ(ReadBytes(".\\data\\42.clg").size(), logged * (20 + text.size())) << c.why;
        EXPECT_TRUE(doNextEvent()) << c.why;
        CloseLibraryWindows();
        EXPECT_FALSE(doNextEvent()) << c.why << ": shown twice";
        unload();
    }
}

TEST_F(RosterDll, BlockWhoseLengthDisagreesIsDroppedAndItsSocketClosed)
{
    load();
    const std::string block = Message(STRANGER, "short");
    const struct {
        std::string bytes;
        int length;
    } cases[] = {
        {block, static_cast<int>(block.size()) - 1},
        {block + "extra", static_cast<int>(block.size()) + 5},
        {block, 10},
        {block, -1000},
        {Block(1060, STRANGER, std::string(2001, 'x')), 2017},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        newEvent(c.bytes, pair.handOver(), false, c.length);
        EXPECT_EQ(pair.received(), "") << c.length;
    }
    EXPECT_EQ(getVar(STRANGER, 10), nullptr);
    EXPECT_FALSE(doNextEvent());
}

// Peers beyond the bounds are refused without the answer byte, so that they
// take the server road; what the server relays always arrives.
TEST_F(RosterDll, PeerFloodsAreRefusedButRelayedEventsAlwaysArrive)
{
    loadWith({Record(CONTACT, "alpha")});
    for (uint32_t sender = 1000; sender < 1080; ++sender)
        newEvent(Message(sender, "spam"), 0, false);
    int temporaries = 0;
    for (uint32_t sender = 1000; sender < 1080; ++sender)
        temporaries += isVar(sender, 5);
    EXPECT_EQ(temporaries, 50);
    for (uint32_t sender = 2000; sender < 2020; ++sender)
        newEvent(Message(sender, "through the server"), 0, true);
    for (uint32_t sender = 2000; sender < 2020; ++sender)
        EXPECT_TRUE(isVar(sender, 5)) << sender;

    // With no time, as older clients send: the same block is a new message
    // each time.
    const std::string again = Block(1060, CONTACT, std::string("again", 6), {0, 0});
    for (int i = 0; i < 150; ++i)
        newEvent(again, 0, false);
    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()).size(), 100 * again.size());
    SocketPair refused;
    newEvent(again, refused.handOver(), false);
    EXPECT_EQ(refused.received(), "");

    // Each with a time of its own, as the server's are.
    for (uint32_t i = 0; i < 30; ++i)
        newEvent(Block(1060, CONTACT, std::string("relayed", 8), {i + 1, 9}), 0, true);
    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()).size(),
              100 * again.size() + 30 * Message(CONTACT, "relayed").size());
}

// Anyone can connect and claim to be a contact: only the contact's address
// as the server gave it speaks for it. Everything else is closed without a
// word (the honest sender then goes through the server) and leaves no trace.
TEST_F(RosterDll, PeerEventsNamingAContactFromAnotherAddressAreRefused)
{
    USER_INFO_STRUCT nowhere = Record(CONTACT + 1, "bravo");
    nowhere.address = 0;
    loadWith({Record(CONTACT, "alpha"), nowhere});
    const struct {
        const char* what;
        std::string block;
        uint32_t from;
    } cases[] = {
        {"message", Message(CONTACT, "it is me"), OTHER_NET_ADDRESS},
        {"chat invitation", Block(1115, CONTACT, std::string("chat\0", 5)), OTHER_NET_ADDRESS},
        {"file offer", Block(1120, CONTACT, std::string(16, '\1')), OTHER_NET_ADDRESS},
        {"system message", Block(1340, CONTACT, std::string("sys\0", 4)), OTHER_NET_ADDRESS},
        {"event of no known kind", Block(9999, CONTACT, "?"), OTHER_NET_ADDRESS},
        {"message for a contact of no address", Message(CONTACT + 1, "it is me"), TEST_NET_ADDRESS},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        newEvent(c.block, pair.handOver(), false, WHOLE_BLOCK, c.from);
        EXPECT_EQ(pair.received(), "") << c.what;
    }
    EXPECT_FALSE(Exists(MessageFile(CONTACT).c_str()));
    EXPECT_FALSE(Exists(".\\data\\42.clg"));
    EXPECT_FALSE(Exists(".\\data\\43.clg"));
    std::string icon, title;
    EXPECT_FALSE(eventIcon(&icon, &title));
    EXPECT_FALSE(doNextEvent());

    // A stranger's number is taken by the first to use it; another address
    // cannot speak for it either.
    SocketPair stranger, impostor;
    newEvent(Message(STRANGER, "first"), stranger.handOver(), false);
    newEvent(Message(STRANGER, "second"), impostor.handOver(), false, WHOLE_BLOCK, OTHER_NET_ADDRESS);
    EXPECT_EQ(stranger.received(), std::string(1, '\0'));
    EXPECT_EQ(impostor.received(), "");
    EXPECT_EQ(ReadBytes(MessageFile(STRANGER).c_str()).size(), Message(STRANGER, "first").size());

    // The contact itself, from where the server says it is, gets through.
    SocketPair honest;
    newEvent(Message(CONTACT, "it is me"), honest.handOver(), false);
    EXPECT_EQ(honest.received(), std::string(1, '\0'));
    unload();
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(Record(CONTACT, "alpha")) + Bytes(nowhere));
}

// Datagrams name their sender, and anyone can send one: news from another
// address than the server gave changes nothing, and an "online" from there
// only has the server asked, now and then, where the contact is.
TEST_F(RosterDll, PingNewsFromAnotherAddressLeavesTheContactAlone)
{
    loadWith({Record(CONTACT, "alpha")});
    SocketPair server;
    window.serverSocket = server.lend();
    for (int i = 0; i < 20; ++i) {
        info(CONTACT, 300, false, OTHER_NET_ADDRESS);
        info(CONTACT, 600, true, OTHER_NET_ADDRESS);
        info(CONTACT, 100, false, OTHER_NET_ADDRESS);
    }
    EXPECT_TRUE(isVar(CONTACT, 1100));
    const uint32_t number = CONTACT;
    const std::string request =
        std::string("\x15\x04\x04\0", 4) + std::string(reinterpret_cast<const char*>(&number), 4);
    EXPECT_EQ(server.sentWithin(300), request);

    // The server's answer decides; news from there counts.
    IP_INFO_STRUCT moved = {CONTACT, OTHER_NET_ADDRESS};
    get<void (*)(IP_INFO_STRUCT*)>("DU_IPInfo")(&moved);
    info(CONTACT, 400, true, OTHER_NET_ADDRESS);
    EXPECT_TRUE(isVar(CONTACT, 1400));
    info(CONTACT, 100, false, TEST_NET_ADDRESS);
    EXPECT_TRUE(isVar(CONTACT, 1400));
    window.serverSocket = 0;
    unload();
    USER_INFO_STRUCT expected = Record(CONTACT, "alpha");
    expected.address = OTHER_NET_ADDRESS;
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(expected));
}

// Only chat invitations and file offers wait for parley with their
// connection open; every other event's connection is closed at once, and a
// queued one's when its contact goes.
TEST_F(RosterDll, NoEventConnectionIsLeftOpenForNoOne)
{
    loadWith({Record(CONTACT, "alpha")});
    const struct {
        const char* what;
        std::string block;
    } closedAtOnce[] = {
        {"system message", Block(1340, CONTACT, std::string("sys\0", 4))},
        {"event of no known kind", Block(9999, CONTACT, "?")},
    };
    for (const auto& c : closedAtOnce) {
        SocketPair pair;
        newEvent(c.block, pair.handOver(), false);
        EXPECT_EQ(pair.received(), "") << c.what;
    }
    SocketPair invitation;
    newEvent(Block(1115, CONTACT, std::string("chat\0", 5)), invitation.handOver(), false);
    EXPECT_EQ(invitation.sentWithin(100), "");
    unload();
    EXPECT_EQ(invitation.received(), "");
}

TEST_F(RosterDll, AMessageThatCannotBeStoredIsNotAnswered)
{
    loadWith({Record(CONTACT, "alpha")});
    CreateDirectoryA(".\\data", nullptr);
    ASSERT_TRUE(CreateDirectoryA(".\\data\\42.tmp.new", nullptr));
    SocketPair lost;
    newEvent(Message(CONTACT, "nowhere to go"), lost.handOver(), false);
    EXPECT_EQ(lost.received(), "");
    EXPECT_FALSE(Exists(".\\data\\42.clg"));
    EXPECT_FALSE(doNextEvent());
    window.pump();
    EXPECT_EQ(window.boxes.size(), 1u);

    RemoveDirectoryA(".\\data\\42.tmp.new");
    SocketPair kept;
    newEvent(Message(CONTACT, "now it goes"), kept.handOver(), false);
    EXPECT_EQ(kept.received(), std::string(1, '\0'));
    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()).size(), Message(CONTACT, "now it goes").size());
    EXPECT_TRUE(Exists(".\\data\\42.clg"));
}

struct HungWindow {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

// A top-level window whose thread handles nothing until it is released.
DWORD WINAPI HangingWindowThread(void* param)
{
    auto* hung = static_cast<HungWindow*>(param);
    HWND window = CreateWindowExA(0, "STATIC", "hung", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetEvent(hung->ready);
    WaitForSingleObject(hung->release, 10000);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    DestroyWindow(window);
    return 0;
}

// The comm log tells every window of a new entry; another program's window
// that hangs must not hang the list with it.
TEST_F(RosterDll, LoggingDoesNotWaitForAHungWindow)
{
    load();
    HungWindow hung;
    HANDLE thread = CreateThread(nullptr, 0, HangingWindowThread, &hung, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(hung.ready, 5000), WAIT_OBJECT_0);
    char text[] = "while a window hangs";
    const DWORD started = GetTickCount();
    get<void (*)(USER_INFO_STRUCT, char*, int, bool)>("DU_LogMsg")(Record(CONTACT, "alpha"), text, sizeof text, false);
    EXPECT_LT(GetTickCount() - started, 3000u);
    SetEvent(hung.release);
    WaitForSingleObject(thread, 15000);
    CloseHandle(thread);
    CloseHandle(hung.ready);
    CloseHandle(hung.release);
    EXPECT_TRUE(Exists(".\\data\\42.clg"));
}

TEST_F(RosterDll, QueuedMessagesComeBackAfterARestartCorruptTailDropped)
{
    const std::string first = Message(CONTACT, "first");
    const std::string second = Message(CONTACT, "second");
    std::string corrupt = Block(1060, CONTACT, "");
    const uint16_t claimed = 3000;
    std::memcpy(&corrupt[2], &claimed, 2);
    WriteBytes(MessageFile(CONTACT).c_str(), first + second + corrupt + Message(CONTACT, "lost"));
    loadWith({Record(CONTACT, "alpha")});

    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()), first + second);
    EXPECT_TRUE(doNextEvent());
    EXPECT_EQ(ReadBytes(MessageFile(CONTACT).c_str()), second);
    EXPECT_TRUE(doNextEvent());
    EXPECT_FALSE(Exists(MessageFile(CONTACT).c_str()));
    EXPECT_FALSE(doNextEvent());
    std::string icon, title;
    EXPECT_FALSE(eventIcon(&icon, &title));
}

TEST_F(RosterDll, ChatInvitationKeepsItsSocketAndIsNotStored)
{
    loadWith({Record(CONTACT, "alpha")});
    SocketPair pair;
    newEvent(Block(1115, CONTACT, "invite"), pair.handOver(), false);
    std::string icon, title;
    EXPECT_TRUE(eventIcon(&icon, &title));
    EXPECT_EQ(icon, "Chat");
    EXPECT_EQ(title, "(Chat Invitation from alpha)");
    EXPECT_FALSE(Exists(MessageFile(CONTACT).c_str()));
    EXPECT_FALSE(Exists(".\\data\\42.clg"));
    EXPECT_TRUE(doNextEvent());
    EXPECT_EQ(pair.received(), "<open>");
    get<void (*)(void*)>("DU_KillEvent")(nullptr);
}

TEST_F(RosterDll, GameInfoRequestIsAnsweredWithTheOwnGameAndNotQueued)
{
    load();
    GAME_INFO game = {};
    game.serverPort = 27910;
    std::strcpy(game.serverName, "somewhere");
    const struct {
        GAME_INFO* own;
        std::string answer;
    } cases[] = {
        {&game, std::string(reinterpret_cast<const char*>(&game), sizeof game)},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        window.ownGame = c.own;
        SocketPair pair;
        newEvent(Block(1345, STRANGER, ""), pair.handOver(), false);
        EXPECT_EQ(pair.received(), c.answer);
    }
    EXPECT_FALSE(doNextEvent());
    EXPECT_EQ(getVar(STRANGER, 10), nullptr);
}

// ---- ping thread ---------------------------------------------------------

size_t ThreadsOfThisProcess()
{
    size_t count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

// Waits (bounded, only against hangs) until the count is reached.
bool ThreadCountBecomes(size_t wanted)
{
    for (int i = 0; i < 100; ++i) {
        if (ThreadsOfThisProcess() == wanted)
            return true;
        Sleep(50);
    }
    return false;
}

// The stop joins the thread: when it returns the thread is gone, so a start
// right after it starts exactly one, and a shutdown stops a running one.
TEST_F(RosterDll, PingThreadRunsOnceAndAStopEndsItBeforeReturning)
{
    USER_INFO_STRUCT alpha = Record(CONTACT, "alpha");
    alpha.address = htonl(INADDR_LOOPBACK);
    loadWith({alpha});
    auto start = get<void (*)()>("DU_StartPingThread");
    auto stop = get<void (*)()>("DU_StopPingThread");
    stop();  // with no thread running this must not block later starts
    const size_t before = ThreadsOfThisProcess();
    start();
    start();
    EXPECT_TRUE(ThreadCountBecomes(before + 1));
    EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
    stop();
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    start();
    EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
    stop();
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    start();
    get<void (*)()>("DU_Shutdown")();
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    EXPECT_EQ(ReadBytes("list.dat"), Bytes(alpha));
}

// ---- the libraries below -------------------------------------------------

// A peer's block sent to conduit's event listener on this machine: what came
// back before the listening side closed, "<open>" when it did not close.
std::string SendToListener(const std::string& block, MainWindowDouble& window)
{
    Socket peer(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(2655);
    if (connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return "<refused>";
    send(peer.get(), block.data(), static_cast<int>(block.size()), 0);
    std::string bytes;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
        window.pump();  // the listener works on this thread
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(peer.get(), &readable);
        timeval wait = {0, 20 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) != 1)
            continue;
        char buffer[64];
        const int got = recv(peer.get(), buffer, sizeof buffer, 0);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, got);
    }
    return bytes + "<open>";
}

// conduit cannot link roster, which links it: roster hands its entry points
// down while loaded, and takes them back before it goes, so that a conduit
// that outlives it never calls into a library no longer there.
TEST_F(RosterDll, ConduitsListenerReachesRosterOnlyWhileItIsLoaded)
{
    loadWith({Record(CONTACT, "alpha")});
    const HMODULE conduit = LoadLibraryA("conduit.dll");
    ASSERT_NE(conduit, nullptr);
    const auto start =
        reinterpret_cast<int (*)(HWND)>(reinterpret_cast<void*>(GetProcAddress(conduit, "DS_StartEventServer")));
    const auto stop =
        reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(conduit, "DS_StopEventServer")));
    ASSERT_TRUE(start && stop);
    ASSERT_EQ(start(window.handle()), 1);

    EXPECT_EQ(SendToListener(Message(STRANGER, "while loaded"), window), std::string(1, '\0'));
    EXPECT_TRUE(isVar(STRANGER, 5));
    unload();
    EXPECT_EQ(SendToListener(Message(STRANGER, "after unload"), window), "");
    EXPECT_EQ(ReadBytes(MessageFile(STRANGER).c_str()).size(), Message(STRANGER, "while loaded").size());

    stop();
    FreeLibrary(conduit);
}

}  // namespace
