// Clients that break the rules: nuvd hangs up on them, keeps serving the
// others, and never trusts a length or a text it did not check.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "SqliteStore.h"
#include "ServerFixture.h"
#include "codes.h"

namespace {
using HostileInputTest = ServerFixture;

std::string Bytes(size_t count, char fill = 'z')
{
    return std::string(count, fill);
}

// After the attack, an honest client still gets its answers.
void ExpectServerStillServes(ServerFixture& fixture, uint32_t number, const std::string& password)
{
    EXPECT_EQ(fixture.Connect()->Login(number, password), SERVER_LOGIN_OK);
}
}  // namespace

TEST_F(HostileInputTest, MalformedFramesEndTheSession)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();

    struct Case {
        const char* why;
        bool loggedIn;
        uint16_t type;
        std::string payload;
    } cases[] = {
        {"short version", false, SERVER_VERSION, Bytes(3)},
        {"long version", false, SERVER_VERSION, Bytes(5)},
        {"truncated login", false, SERVER_LOGIN, Bytes(15)},
        {"truncated signup", false, SERVER_SIGNUP, Bytes(603)},
        {"keep-alive with payload", false, SERVER_KEEPALIVE, Bytes(1)},
        {"unknown code", false, 4242, ""},
        {"address request before login", false, SERVER_ADDRESS_REQUEST, Bytes(4)},
        {"details request before login", false, SERVER_USER_INFO_REQUEST, Bytes(4)},
        {"search before login", false, SERVER_SEARCH, Bytes(128, '\0')},
        {"relay before login", false, SERVER_RELAY, Bytes(24, '\0')},
        {"truncated search", true, SERVER_SEARCH, Bytes(127, '\0')},
        {"long address request", true, SERVER_ADDRESS_REQUEST, Bytes(5)},
        {"truncated details request", true, SERVER_USER_INFO_REQUEST, Bytes(3)},
        {"relay without event header", true, SERVER_RELAY, Bytes(19, '\0')},
    };
    for (const Case& c : cases) {
        auto client = Connect();
        if (c.loggedIn) {
            ASSERT_EQ(client->Login(alice, "secret1"), SERVER_LOGIN_OK);
        }
        client->Send(c.type, c.payload.data(), c.payload.size());
        EXPECT_TRUE(client->WaitForClose()) << c.why;
    }
    ExpectServerStillServes(*this, alice, "secret1");
}

TEST_F(HostileInputTest, OversizeHeaderAndRandomBytesEndTheSession)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();

    auto oversize = Connect();
    uint8_t header[4] = {0xF2, 0x03, 0x01, 0x08};  // 1010 announcing 2049 bytes
    oversize->SendRaw(header, sizeof header);
    EXPECT_TRUE(oversize->WaitForClose());

    std::mt19937 random(1234);
    std::vector<uint8_t> noise(256 * 1024);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    auto flood = Connect();
    flood->SendRaw(noise.data(), noise.size());
    EXPECT_TRUE(flood->WaitForClose());

    ExpectServerStillServes(*this, alice, "secret1");
}

TEST_F(HostileInputTest, SilentClientsAreDisconnected)
{
    config.loginTimeoutSeconds = 1;
    config.idleTimeoutSeconds = 2;
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();

    auto silent = Connect();
    EXPECT_TRUE(silent->WaitForClose()) << "no version within the login timeout";

    auto idle = Connect();
    ASSERT_EQ(idle->Login(alice, "secret1"), SERVER_LOGIN_OK);
    EXPECT_TRUE(idle->WaitForClose()) << "nothing heard within the idle timeout";
}

TEST_F(HostileInputTest, WrongPasswordsFromOneAddressAreThrottled)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();

    // Good logins never count against the address.
    for (int i = 0; i < ServerLimits::kLoginGuesses + 2; ++i)
        EXPECT_EQ(Connect()->Login(alice, "secret1"), SERVER_LOGIN_OK);

    for (int i = 0; i < ServerLimits::kLoginGuesses; ++i)
        EXPECT_EQ(Connect()->Login(alice, "guess" + std::to_string(i)), SERVER_LOGIN_REFUSED);
    EXPECT_EQ(Connect()->Login(alice, "secret1"), SERVER_LOGIN_REFUSED) << "the right password waits out the penalty";
}

TEST_F(HostileInputTest, ClientThatDoesNotReadIsDisconnected)
{
    MakeNamesakes(config.storage, "Common", 100);
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    Start();
    auto stalled = Connect();
    ASSERT_EQ(stalled->Login(alice, "secret1"), SERVER_LOGIN_OK);
    auto watcher = LoggedIn(bob, "secret2");

    // Each search brings about 13 KB back; ask for far more than the socket
    // buffers and the server's cap hold together, and never read.
    SEARCH_INFO_STRUCT request{};
    SetFieldText(request.lastName, sizeof request.lastName, "common");
    std::string requests;
    for (int i = 0; i < 1500; ++i)
        AppendFrame(requests, SERVER_SEARCH, &request, sizeof request);
    stalled->SendRaw(requests.data(), requests.size());

    // The stalled session is gone once alice's address reads as offline.
    uint32_t address = 1;
    for (int attempt = 0; attempt < 100 && address != 0; ++attempt) {
        watcher->SendRecord(SERVER_ADDRESS_REQUEST, alice);
        std::optional<Message> answer = watcher->Receive();
        ASSERT_TRUE(answer);
        address = PayloadU32(*answer, 4);
        if (address != 0)
            usleep(50000);
    }
    EXPECT_EQ(address, 0u);
}

// Someone who knows Bob's number but not his password gets neither his
// session nor the messages stored for him, and Bob gets all of them later.
TEST_F(HostileInputTest, ImpersonatorsGetNeitherTheSessionNorTheMail)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    uint32_t mallory = MakeAccount(config.storage, "secret3");
    Start();
    {
        auto aliceClient = LoggedIn(alice, "secret1");
        for (const char* text : {"for bob 1", "for bob 2"}) {
            const std::vector<uint8_t> request = TextRelay(alice, bob, text);
            aliceClient->Send(SERVER_RELAY, request.data(), request.size());
            ASSERT_EQ(aliceClient->Receive()->type, SERVER_RELAY_RESULT);
        }
    }

    // Fewer than the throttle's limit, so each is refused for its own sake.
    struct Case {
        const char* why;
        std::string passwordField;  // the 12 bytes after the number
    } cases[] = {
        {"wrong password", std::string("guess") + std::string(7, '\0')},
        {"right password with more behind", std::string("secret2x") + std::string(4, '\0')},
        {"unterminated field", std::string("secret2secre")},
        {"empty password", std::string(12, '\0')},
    };
    static_assert(sizeof cases / sizeof cases[0] < ServerLimits::kLoginGuesses, "below the throttle");
    for (const Case& c : cases) {
        auto impostor = Connect();
        impostor->CheckVersion();
        std::string login(4, '\0');
        std::memcpy(&login[0], &bob, 4);
        login += c.passwordField;
        impostor->Send(SERVER_LOGIN, login.data(), login.size());
        std::optional<Message> answer = impostor->Receive();
        ASSERT_TRUE(answer) << c.why;
        EXPECT_EQ(answer->type, SERVER_LOGIN_REFUSED) << c.why;
        // Nothing of Bob's follows the refusal, and the session stays outside.
        impostor->SendRecord(SERVER_ADDRESS_REQUEST, bob);
        EXPECT_TRUE(impostor->WaitForClose()) << c.why << ": a request after a refused login";
    }

    // Logged in as herself, Mallory sees only her own (empty) mailbox.
    auto malloryClient = LoggedIn(mallory, "secret3");
    malloryClient->SendRecord(SERVER_ADDRESS_REQUEST, bob);
    std::optional<Message> next = malloryClient->Receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, SERVER_ADDRESS_INFO) << "no event of Bob's reached Mallory";
    EXPECT_EQ(SqliteStore(config.storage.database).CountMessages(bob), 2u);

    auto bobClient = LoggedIn(bob, "secret2");
    for (const char* text : {"for bob 1", "for bob 2"}) {
        std::optional<Message> event = bobClient->Receive();
        ASSERT_TRUE(event);
        ASSERT_EQ(event->type, SERVER_EVENT);
        EXPECT_EQ(PayloadU32(*event, 4), alice);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(event->payload.data() + sizeof(EventHeader) + 4)), text);
    }
}
