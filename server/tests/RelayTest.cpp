// Store and forward: SERVER_RELAY in, SERVER_EVENT out, live or at the
// addressee's next login, across restarts, never twice.
#include <cstring>

#include "Sqlite.h"
#include "SqliteStore.h"
#include "Relay.h"
#include "ServerFixture.h"
#include "codes.h"

namespace {

class RelayTest : public ServerFixture {
protected:
    // Alice and Bob have accounts, the server runs and both are logged in.
    void StartWithAliceAndBob()
    {
        alice = MakeAccount(config.storage, "secret1");
        bob = MakeAccount(config.storage, "secret2");
        Start();
        aliceClient = LoggedIn(alice, "secret1");
        bobClient = LoggedIn(bob, "secret2");
    }

    uint32_t alice = 0;
    uint32_t bob = 0;
    std::unique_ptr<TestClient> aliceClient;
    std::unique_ptr<TestClient> bobClient;
};

struct Answer {
    uint32_t status = 0xFFFFFFFF;
    std::string reason;  // empty for an acceptance
};

Answer ReadRelayAnswer(TestClient& client)
{
    std::optional<Message> answer = client.Receive();
    Answer result;
    if (!answer || answer->type != SERVER_RELAY_RESULT || answer->payload.size() < sizeof(RelayResult))
        return result;
    result.status = PayloadU32(*answer, 4);
    bool accepted = result.status == RELAY_DELIVERING || result.status == RELAY_STORED;
    if (accepted) {
        EXPECT_EQ(answer->payload.size(), sizeof(RelayResult)) << "an acceptance stays 8 bytes";
    } else {
        EXPECT_GT(answer->payload.size(), sizeof(RelayResult) + 1) << "a refusal says why";
        EXPECT_EQ(answer->payload.back(), 0) << "the reason ends in its NUL";
        const char* text = reinterpret_cast<const char*>(answer->payload.data() + sizeof(RelayResult));
        result.reason = std::string(text, strnlen(text, answer->payload.size() - sizeof(RelayResult)));
    }
    return result;
}

Answer RelayAnswerOf(TestClient& client, const std::vector<uint8_t>& request)
{
    client.Send(SERVER_RELAY, request.data(), request.size());
    return ReadRelayAnswer(client);
}

uint32_t RelayStatusOf(TestClient& client, const std::vector<uint8_t>& request)
{
    return RelayAnswerOf(client, request).status;
}

struct Relayed {
    EventHeader header;
    uint32_t name = 0;  // what the acknowledgement gives back
    std::string text;
    std::vector<uint8_t> bytes;
};

// Reads one SERVER_EVENT and checks its frame layout.
Relayed ExpectEvent(TestClient& client)
{
    std::optional<Message> message = client.Receive();
    Relayed relayed{};
    EXPECT_TRUE(message);
    if (!message)
        return relayed;
    EXPECT_EQ(message->type, SERVER_EVENT);
    std::memcpy(&relayed.header, message->payload.data(), sizeof relayed.header);
    EXPECT_EQ(message->payload.size(), sizeof(EventHeader) + 4 + relayed.header.length);
    relayed.name = PayloadU32(*message, sizeof(EventHeader));
    const char* text = reinterpret_cast<const char*>(message->payload.data() + sizeof(EventHeader) + 4);
    relayed.text = std::string(text, strnlen(text, relayed.header.length));
    relayed.bytes = message->payload;
    return relayed;
}

void Acknowledge(TestClient& client, const Relayed& relayed)
{
    client.SendRecord(SERVER_EVENT_RECEIVED, relayed.name);
}

// Proves nothing else was queued: the next answer is the address reply.
void ExpectNothingQueued(TestClient& client, uint32_t number)
{
    client.SendRecord(SERVER_ADDRESS_REQUEST, number);
    std::optional<Message> next = client.Receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, SERVER_ADDRESS_INFO);
}

void FillMailbox(const std::string& database, uint32_t addressee, uint32_t sender, size_t count)
{
    SqliteStore store(database);
    StoredMessage filler;
    filler.addressee = addressee;
    filler.sender = sender;
    filler.type = EVENT_MESSAGE;
    filler.payload = std::string("x") + '\0';
    for (size_t i = 0; i < count; ++i)
        store.StoreMessage(filler);
}
}  // namespace

TEST_F(RelayTest, LiveDeliveryCarriesTheSessionsNumberAndServerTime)
{
    StartWithAliceAndBob();

    uint64_t before = FileTimeNow();
    EXPECT_EQ(RelayStatusOf(*aliceClient, TextRelay(alice, bob, "hi bob")), RELAY_DELIVERING);

    Relayed relayed = ExpectEvent(*bobClient);
    EXPECT_EQ(relayed.header.type, EVENT_MESSAGE);
    EXPECT_EQ(relayed.header.sender, alice);
    EXPECT_EQ(relayed.text, "hi bob");
    uint64_t stamped = (uint64_t(relayed.header.time.high) << 32) | relayed.header.time.low;
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, FileTimeNow());

    // Acknowledged, so nothing is left for the next login.
    Acknowledge(*bobClient, relayed);
    ExpectNothingQueued(*bobClient, bob);
    bobClient.reset();
    auto again = LoggedIn(bob, "secret2");
    ExpectNothingQueued(*again, bob);
}

// The sender's stamp travels to the addressee when it is near the server's
// clock, so that the addressee can tell this copy is the one it may have
// taken directly already; otherwise the server's own time stands in.
TEST_F(RelayTest, TheSendersStampIsKeptWhenItsClockIsNearTheServers)
{
    StartWithAliceAndBob();
    const uint64_t minute = 60ull * 10000000, now = FileTimeNow();
    const struct {
        const char* name;
        uint64_t stamp;
        bool kept;
    } cases[] = {
        {"a stamp of a few seconds ago", now - minute / 10, true},
        {"a clock some minutes ahead", now + 20 * minute, true},
        {"no stamp, as older clients send", 0, false},
        {"a clock hours behind", now - 180 * minute, false},
        {"a clock hours ahead", now + 180 * minute, false},
        {"the year 1845", kFarOffStamp, false},
    };
    for (const auto& c : cases) {
        std::string payload = std::string(c.name) + '\0';
        const uint64_t before = FileTimeNow();
        EXPECT_EQ(RelayStatusOf(*aliceClient, RelayRequest(bob, EVENT_MESSAGE, payload,
                                                           static_cast<uint16_t>(payload.size()), alice, c.stamp)),
                  RELAY_DELIVERING)
            << c.name;
        Relayed relayed = ExpectEvent(*bobClient);
        EXPECT_EQ(relayed.text, c.name);
        const uint64_t stamped = uint64_t(relayed.header.time.high) << 32 | relayed.header.time.low;
        if (c.kept) {
            EXPECT_EQ(stamped, c.stamp) << c.name;
        } else {
            EXPECT_GE(stamped, before) << c.name;
            EXPECT_LE(stamped, FileTimeNow()) << c.name;
        }
        Acknowledge(*bobClient, relayed);
    }
}

// A message leaves the store only when its addressee's client says it is on
// disk: one handed to a client that dies first, or to a connection nuvd
// loses by dying itself, comes again at the next login, to the byte.
TEST_F(RelayTest, OnlyAnAcknowledgedMessageIsForgotten)
{
    const uint32_t mallory = MakeAccount(config.storage, "secret3");
    StartWithAliceAndBob();
    EXPECT_EQ(RelayStatusOf(*aliceClient, TextRelay(alice, bob, "keep me")), RELAY_DELIVERING);
    Relayed first = ExpectEvent(*bobClient);
    ASSERT_EQ(first.text, "keep me");

    // Another client naming the message acknowledges nothing of Bob's.
    auto malloryClient = LoggedIn(mallory, "secret3");
    Acknowledge(*malloryClient, first);
    ExpectNothingQueued(*malloryClient, mallory);

    // Bob's client dies before it acknowledges.
    bobClient.reset();
    bobClient = LoggedIn(bob, "secret2");
    Relayed second = ExpectEvent(*bobClient);
    EXPECT_EQ(second.bytes, first.bytes) << "the copy must be identical, so the client can drop it";

    // nuvd dies before the acknowledgement.
    Restart();
    bobClient = LoggedIn(bob, "secret2");
    Relayed third = ExpectEvent(*bobClient);
    EXPECT_EQ(third.bytes, first.bytes);

    // Acknowledged: gone, across a restart too.
    Acknowledge(*bobClient, third);
    ExpectNothingQueued(*bobClient, bob);
    bobClient.reset();
    Restart();
    bobClient = LoggedIn(bob, "secret2");
    ExpectNothingQueued(*bobClient, bob);
    EXPECT_EQ(SqliteStore(config.storage.database).CountMessages(bob), 0u);
}

TEST_F(RelayTest, InvalidRequestsAreAnsweredNotRelayed)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    Start();
    auto client = LoggedIn(alice, "secret1");

    std::string longest(EVENT_MAX_STORED_PAYLOAD - 1, 'x');
    std::string tooLong(EVENT_MAX_STORED_PAYLOAD, 'x');
    struct Case {
        const char* why;
        std::vector<uint8_t> request;
        uint32_t status;
    } cases[] = {
        {"longest text", TextRelay(alice, bob, longest), RELAY_STORED},
        {"text over 2000 bytes", TextRelay(alice, bob, tooLong), RELAY_INVALID_EVENT},
        {"chat invitation type", TextRelay(alice, bob, "x", EVENT_CHAT_INVITE), RELAY_INVALID_EVENT},
        {"game request type", RelayRequest(bob, EVENT_GAME_INFO_REQUEST, "", 0, alice), RELAY_INVALID_EVENT},
        {"length says more", RelayRequest(bob, EVENT_MESSAGE, std::string("ab\0", 3), 4, alice), RELAY_INVALID_EVENT},
        {"length says less", RelayRequest(bob, EVENT_MESSAGE, std::string("ab\0", 3), 2, alice), RELAY_INVALID_EVENT},
        {"text without NUL", RelayRequest(bob, EVENT_MESSAGE, "abc", 3, alice), RELAY_INVALID_EVENT},
        {"empty text", RelayRequest(bob, EVENT_MESSAGE, "", 0, alice), RELAY_INVALID_EVENT},
        {"no such user", TextRelay(alice, 987654321, "hello"), RELAY_NO_SUCH_USER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelayStatusOf(*client, c.request), c.status) << c.why;
    EXPECT_EQ(SqliteStore(config.storage.database).CountMessages(bob), 1u);
}

// The server remembers the accounts it found, never the numbers it did not:
// the operator may create one while it runs.
TEST_F(RelayTest, AnAccountCreatedWhileTheServerRunsCanBeWritten)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();
    auto client = LoggedIn(alice, "secret1");
    const uint32_t carol = 555000;
    EXPECT_EQ(RelayStatusOf(*client, TextRelay(alice, carol, "anyone there?")), RELAY_NO_SUCH_USER);
    ASSERT_EQ(MakeAccount(config.storage, "secret3", "Carol", "", carol), carol);
    EXPECT_EQ(RelayStatusOf(*client, TextRelay(alice, carol, "welcome")), RELAY_STORED);
    EXPECT_EQ(RelayStatusOf(*client, TextRelay(alice, carol, "again")), RELAY_STORED);
}

// The event's sender is checked against the login, never taken on trust,
// and system messages are for the operator's accounts.
TEST_F(RelayTest, SendersAreWhoTheyLoggedInAsAndOnlyOperatorsSendSystemMessages)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    uint32_t admin = MakeAccount(config.storage, "secret3");
    SqliteStore(config.storage.database).SetOperator(admin, true);
    Start();
    auto aliceClient = LoggedIn(alice, "secret1");
    auto adminClient = LoggedIn(admin, "secret3");

    struct Case {
        const char* why;
        TestClient* client;
        std::vector<uint8_t> request;
        uint32_t status;
        const char* reason;
    } cases[] = {
        {"naming the addressee as sender", aliceClient.get(), TextRelay(bob, bob, "it is me"), RELAY_WRONG_SENDER,
         "names another sender"},
        {"naming the operator as sender", aliceClient.get(), TextRelay(admin, bob, "obey"), RELAY_WRONG_SENDER,
         "names another sender"},
        {"naming nobody", aliceClient.get(), TextRelay(0, bob, "anonymous"), RELAY_WRONG_SENDER,
         "names another sender"},
        {"system message from a user", aliceClient.get(), TextRelay(alice, bob, "reboot now", EVENT_SYSTEM_MESSAGE),
         RELAY_NOT_OPERATOR, "Only NUV operators"},
        {"system message naming the operator", aliceClient.get(),
         TextRelay(admin, bob, "reboot now", EVENT_SYSTEM_MESSAGE), RELAY_WRONG_SENDER, "names another sender"},
        {"system message from the operator", adminClient.get(),
         TextRelay(admin, bob, "maintenance at nine", EVENT_SYSTEM_MESSAGE), RELAY_STORED, ""},
        {"plain message from the user", aliceClient.get(), TextRelay(alice, bob, "hello"), RELAY_STORED, ""},
    };
    for (const Case& c : cases) {
        Answer answer = RelayAnswerOf(*c.client, c.request);
        EXPECT_EQ(answer.status, c.status) << c.why;
        EXPECT_NE(answer.reason.find(c.reason), std::string::npos) << c.why << ": " << answer.reason;
    }

    // Only the two accepted ones wait for Bob, each under its true sender.
    auto bobClient = LoggedIn(bob, "secret2");
    Relayed system = ExpectEvent(*bobClient);
    EXPECT_EQ(system.header.type, EVENT_SYSTEM_MESSAGE);
    EXPECT_EQ(system.header.sender, admin);
    Relayed plain = ExpectEvent(*bobClient);
    EXPECT_EQ(plain.header.sender, alice);
    EXPECT_EQ(plain.text, "hello");
    ExpectNothingQueued(*bobClient, bob);

    // The flag is the operator's to take away.
    SqliteStore(config.storage.database).SetOperator(admin, false);
    EXPECT_EQ(RelayStatusOf(*adminClient, TextRelay(admin, bob, "again", EVENT_SYSTEM_MESSAGE)), RELAY_NOT_OPERATOR);
}

TEST_F(RelayTest, QuotasRefuseWithAReason)
{
    struct Case {
        const char* why;
        int mailboxCap;
        int mailboxCapPerSender;
        int relaysPerMinute;
        size_t waitingFromOthers;  // already in Bob's mailbox
        size_t waitingFromAlice;
        int accepted;     // of the requests Alice sends now
        uint32_t status;  // the answer to the one after those
        const char* reason;
        bool atOnce;  // all requests in one write: one round of the server takes them
    } cases[] = {
        {"full mailbox", 5, 100, 60, 5, 0, 0, RELAY_MAILBOX_FULL, "too many unread messages waiting", false},
        {"mailbox fills up", 5, 100, 60, 2, 0, 3, RELAY_MAILBOX_FULL, "too many unread messages waiting", false},
        {"mailbox fills up in one round", 5, 100, 60, 2, 0, 3, RELAY_MAILBOX_FULL, "too many unread messages waiting",
         true},
        {"sender's share of the mailbox", 50, 3, 60, 10, 1, 2, RELAY_SENDER_FULL, "unread messages from you", false},
        {"sender's share fills up in one round", 50, 3, 60, 10, 1, 2, RELAY_SENDER_FULL, "unread messages from you",
         true},
        {"sender's rate", 50, 50, 4, 0, 0, 4, RELAY_TOO_FAST, "too fast", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDirectory fresh;
        config.storage.database = fresh.File("nuvd.db");
        config.mailboxCap = c.mailboxCap;
        config.mailboxCapPerSender = c.mailboxCapPerSender;
        config.relaysPerMinute = c.relaysPerMinute;
        uint32_t alice = MakeAccount(config.storage, "secret1");
        uint32_t bob = MakeAccount(config.storage, "secret2");
        FillMailbox(config.storage.database, bob, 4242, c.waitingFromOthers);
        FillMailbox(config.storage.database, bob, alice, c.waitingFromAlice);
        Start();
        auto client = LoggedIn(alice, "secret1");
        Answer refused;
        if (c.atOnce) {
            std::string requests;
            for (int i = 0; i <= c.accepted; ++i) {
                std::vector<uint8_t> request = TextRelay(alice, bob, "in one round " + std::to_string(i));
                AppendFrame(requests, SERVER_RELAY, request.data(), request.size());
            }
            client->SendRaw(requests.data(), requests.size());
            for (int i = 0; i < c.accepted; ++i)
                EXPECT_EQ(ReadRelayAnswer(*client).status, RELAY_STORED);
            refused = ReadRelayAnswer(*client);
        } else {
            for (int i = 0; i < c.accepted; ++i)
                EXPECT_EQ(RelayStatusOf(*client, TextRelay(alice, bob, "fits " + std::to_string(i))), RELAY_STORED);
            refused = RelayAnswerOf(*client, TextRelay(alice, bob, "one too many"));
        }
        EXPECT_EQ(refused.status, c.status);
        EXPECT_NE(refused.reason.find(c.reason), std::string::npos) << refused.reason;
        client.reset();
        Stop();
        EXPECT_EQ(SqliteStore(config.storage.database).CountMessages(bob),
                  c.waitingFromOthers + c.waitingFromAlice + c.accepted);
    }
}

// The messages of one round are stored together before anyone hears of
// them: when the store cannot take them, the sender gets no acceptance (its
// connection ends, so its client sends them again) and the addressee nothing.
TEST_F(RelayTest, AMessageTheStoreCannotTakeIsNeitherAcceptedNorDelivered)
{
    // Room for two: the messages that were not stored must not take it.
    config.mailboxCap = 2;
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    Start();
    auto aliceClient = LoggedIn(alice, "secret1");
    auto bobClient = LoggedIn(bob, "secret2");
    SqliteDatabase database(config.storage.database);
    // The store takes no message for a while (a full disk, say); every
    // check before the writing still passes.
    database.Execute("CREATE TRIGGER refuse BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    std::string requests;
    for (const char* text : {"lost in the store", "lost with it"}) {
        std::vector<uint8_t> request = TextRelay(alice, bob, text);
        AppendFrame(requests, SERVER_RELAY, request.data(), request.size());
    }
    aliceClient->SendRaw(requests.data(), requests.size());
    std::optional<Message> answer = aliceClient->Receive();
    EXPECT_FALSE(answer) << "answered with " << answer->type;
    EXPECT_TRUE(aliceClient->WaitForClose());
    ExpectNothingQueued(*bobClient, bob);

    // Once the store takes messages again, so does the server.
    database.Execute("DROP TRIGGER refuse");

    auto again = LoggedIn(alice, "secret1");
    EXPECT_EQ(RelayStatusOf(*again, TextRelay(alice, bob, "sent again")), RELAY_DELIVERING);
    EXPECT_EQ(ExpectEvent(*bobClient).text, "sent again");
}

TEST_F(RelayTest, StoredMessagesSurviveARestartAndArriveOnceAfterLogin)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    config.motd = "motd";
    Start();
    {
        auto aliceClient = LoggedIn(alice, "secret1");
        ASSERT_EQ(aliceClient->Receive()->type, SERVER_TEXT);
        for (const char* text : {"first", "second", "third"})
            EXPECT_EQ(RelayStatusOf(*aliceClient, TextRelay(alice, bob, text)), RELAY_STORED);
    }
    Restart();

    auto bobClient = LoggedIn(bob, "secret2");
    ASSERT_EQ(bobClient->Receive()->type, SERVER_TEXT) << "stored messages follow the greeting";
    for (const char* text : {"first", "second", "third"}) {
        Relayed relayed = ExpectEvent(*bobClient);
        EXPECT_EQ(relayed.text, text);
        EXPECT_EQ(relayed.header.sender, alice);
        Acknowledge(*bobClient, relayed);
    }
    ExpectNothingQueued(*bobClient, bob);
    bobClient.reset();

    Restart();
    auto later = LoggedIn(bob, "secret2");
    ASSERT_EQ(later->Receive()->type, SERVER_TEXT);
    ExpectNothingQueued(*later, bob);
}

TEST_F(RelayTest, ALongBacklogArrivesCompleteAndInOrder)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    const int count = 300;  // several refills of the output queue
    {
        SqliteStore store(config.storage.database);
        for (int i = 0; i < count; ++i) {
            StoredMessage message;
            message.addressee = bob;
            message.sender = alice;
            message.type = EVENT_MESSAGE;
            message.payload = std::to_string(i) + std::string(1500, '.') + '\0';
            store.StoreMessage(message);
        }
    }
    Start();
    auto bobClient = LoggedIn(bob, "secret2");
    for (int i = 0; i < count; ++i) {
        Relayed relayed = ExpectEvent(*bobClient);
        ASSERT_EQ(relayed.text.substr(0, relayed.text.find('.')), std::to_string(i));
    }
    ExpectNothingQueued(*bobClient, bob);
}
