// Store and forward: SERVER_RELAY in, SERVER_EVENT out, live or at the
// addressee's next login, across restarts, never twice.
#include <cstring>

#include "SqliteStore.h"
#include "Relay.h"
#include "ServerFixture.h"
#include "codes.h"

namespace {
using RelayTest = ServerFixture;

std::vector<uint8_t> RelayRequest(uint32_t addressee, uint16_t type, const std::string& payload,
                                  uint16_t claimedLength, uint32_t claimedSender = 0)
{
    std::vector<uint8_t> bytes(4 + sizeof(EventHeader) + payload.size());
    EventHeader header{type, claimedLength, claimedSender, {0x11111111, 0x01111111}};
    std::memcpy(bytes.data(), &addressee, 4);
    std::memcpy(bytes.data() + 4, &header, sizeof header);
    std::memcpy(bytes.data() + 4 + sizeof header, payload.data(), payload.size());
    return bytes;
}

std::vector<uint8_t> TextRelay(uint32_t addressee, const std::string& text, uint16_t type = EVENT_MESSAGE)
{
    std::string payload = text + '\0';
    return RelayRequest(addressee, type, payload, static_cast<uint16_t>(payload.size()));
}

uint32_t RelayStatusOf(TestClient& client, const std::vector<uint8_t>& request)
{
    client.Send(SERVER_RELAY, request.data(), request.size());
    std::optional<Message> answer = client.Receive();
    if (!answer || answer->type != SERVER_RELAY_RESULT || answer->payload.size() != sizeof(RelayResult))
        return 0xFFFFFFFF;
    return PayloadU32(*answer, 4);
}

struct Relayed {
    EventHeader header;
    std::string text;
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
    EXPECT_EQ(PayloadU32(*message, sizeof(EventHeader)), 0u) << "unused bytes";
    const char* text = reinterpret_cast<const char*>(message->payload.data() + sizeof(EventHeader) + 4);
    relayed.text = std::string(text, strnlen(text, relayed.header.length));
    return relayed;
}

// Proves nothing else was queued: the next answer is the address reply.
void ExpectNothingQueued(TestClient& client, uint32_t number)
{
    client.SendRecord(SERVER_ADDRESS_REQUEST, number);
    std::optional<Message> next = client.Receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, SERVER_ADDRESS_INFO);
}
}

TEST_F(RelayTest, LiveDeliveryCarriesTheSessionsNumberAndServerTime)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    Start();
    auto aliceClient = LoggedIn(alice, "secret1");
    auto bobClient = LoggedIn(bob, "secret2");

    uint64_t before = FileTimeNow();
    std::string payload = std::string("hi bob") + '\0';
    auto forged = RelayRequest(bob, EVENT_MESSAGE, payload, static_cast<uint16_t>(payload.size()), 31337);
    EXPECT_EQ(RelayStatusOf(*aliceClient, forged), RELAY_DELIVERING);

    Relayed relayed = ExpectEvent(*bobClient);
    EXPECT_EQ(relayed.header.type, EVENT_MESSAGE);
    EXPECT_EQ(relayed.header.sender, alice) << "the sender comes from the login, not the request";
    EXPECT_EQ(relayed.text, "hi bob");
    uint64_t stamped = (uint64_t(relayed.header.time.high) << 32) | relayed.header.time.low;
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, FileTimeNow());

    // Handed over, so nothing is left for the next login.
    bobClient.reset();
    auto again = LoggedIn(bob, "secret2");
    ExpectNothingQueued(*again, bob);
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
        {"system message", TextRelay(bob, "sys", EVENT_SYSTEM_MESSAGE), RELAY_STORED},
        {"longest text", TextRelay(bob, longest), RELAY_STORED},
        {"text over 2000 bytes", TextRelay(bob, tooLong), RELAY_INVALID_EVENT},
        {"chat invitation type", TextRelay(bob, "x", EVENT_CHAT_INVITE), RELAY_INVALID_EVENT},
        {"game request type", RelayRequest(bob, EVENT_GAME_INFO_REQUEST, "", 0), RELAY_INVALID_EVENT},
        {"length says more", RelayRequest(bob, EVENT_MESSAGE, std::string("ab\0", 3), 4), RELAY_INVALID_EVENT},
        {"length says less", RelayRequest(bob, EVENT_MESSAGE, std::string("ab\0", 3), 2), RELAY_INVALID_EVENT},
        {"text without NUL", RelayRequest(bob, EVENT_MESSAGE, "abc", 3), RELAY_INVALID_EVENT},
        {"empty text", RelayRequest(bob, EVENT_MESSAGE, "", 0), RELAY_INVALID_EVENT},
        {"no such user", TextRelay(987654321, "hello"), RELAY_NO_SUCH_USER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelayStatusOf(*client, c.request), c.status) << c.why;
    EXPECT_EQ(SqliteStore(config.storage.database).CountMessages(bob), 2u);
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
            EXPECT_EQ(RelayStatusOf(*aliceClient, TextRelay(bob, text)), RELAY_STORED);
    }
    Restart();

    auto bobClient = LoggedIn(bob, "secret2");
    ASSERT_EQ(bobClient->Receive()->type, SERVER_TEXT) << "stored messages follow the greeting";
    for (const char* text : {"first", "second", "third"}) {
        Relayed relayed = ExpectEvent(*bobClient);
        EXPECT_EQ(relayed.text, text);
        EXPECT_EQ(relayed.header.sender, alice);
    }
    ExpectNothingQueued(*bobClient, bob);
    bobClient.reset();

    Restart();
    auto later = LoggedIn(bob, "secret2");
    ASSERT_EQ(later->Receive()->type, SERVER_TEXT);
    ExpectNothingQueued(*later, bob);
}

TEST_F(RelayTest, MailboxIsCapped)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    {
        SqliteStore store(config.storage.database);
        StoredMessage filler;
        filler.addressee = bob;
        filler.sender = alice;
        filler.type = EVENT_MESSAGE;
        filler.payload = std::string("x") + '\0';
        for (size_t i = 0; i < ServerLimits::kMailboxCap; ++i)
            store.StoreMessage(filler);
    }
    Start();
    auto client = LoggedIn(alice, "secret1");
    EXPECT_EQ(RelayStatusOf(*client, TextRelay(bob, "one more")), RELAY_MAILBOX_FULL);
}

TEST_F(RelayTest, ALongBacklogArrivesCompleteAndInOrder)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    const int count = 300; // several refills of the output queue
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
