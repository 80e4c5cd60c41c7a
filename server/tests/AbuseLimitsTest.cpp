// What one client address may do at once and per hour: connections,
// password checks, login guesses and signups, each requested in parallel
// so that no limit is counted only after the work it guards.
#include <cstring>
#include <functional>

#include <unistd.h>

#include "ServerFixture.h"
#include "codes.h"

namespace {
using AbuseLimitsTest = ServerFixture;

USER_INFO_STRUCT NewAccount(int i)
{
    USER_INFO_STRUCT info{};
    SetFieldText(info.nickname, sizeof info.nickname, "flood" + std::to_string(i));
    SetFieldText(info.password, sizeof info.password, "secret1");
    return info;
}

std::string LoginPayload(uint32_t number, const std::string& password)
{
    std::string payload(16, '\0');
    std::memcpy(&payload[0], &number, 4);
    std::memcpy(&payload[4], password.data(), password.size());
    return payload;
}
}  // namespace

TEST_F(AbuseLimitsTest, ParallelRequestsFromOneAddressGetTheirShare)
{
    enum class Kind { Login, Signup };
    struct Case {
        const char* why;
        int hashesPerAddress;
        int signupsPerHour;
        Kind kind;
        int parallel;
        int granted;
    } cases[] = {
        {"right logins at once all get in, a few checks at a time", 2, 100, Kind::Login, 12, 12},
        {"signups at once all get served, a few checks at a time", 2, 100, Kind::Signup, 6, 6},
        {"signups per hour, counted when asked for", 64, 3, Kind::Signup, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDirectory fresh;
        config.storage.database = fresh.File("nuvd.db");
        config.connectionsPerAddress = 64;
        config.hashesPerAddress = c.hashesPerAddress;
        config.signupsPerAddressHour = c.signupsPerHour;
        uint32_t alice = MakeAccount(config.storage, "secret1");
        Start();

        std::vector<std::unique_ptr<TestClient>> clients;
        for (int i = 0; i < c.parallel; ++i) {
            clients.push_back(Connect());
            clients.back()->CheckVersion();
        }
        // Every request is sent before any answer is read.
        for (int i = 0; i < c.parallel; ++i) {
            if (c.kind == Kind::Login) {
                std::string login = LoginPayload(alice, "secret1");
                clients[i]->Send(SERVER_LOGIN, login.data(), login.size());
            } else {
                clients[i]->SendRecord(SERVER_SIGNUP, NewAccount(i));
            }
        }
        int granted = 0;
        for (auto& client : clients) {
            std::optional<Message> answer = client->Receive();
            ASSERT_TRUE(answer);
            if (c.kind == Kind::Login)
                granted += answer->type == SERVER_LOGIN_OK;
            else
                granted += answer->type == SERVER_SIGNUP && PayloadU32(*answer) != 0;
        }
        EXPECT_EQ(granted, c.granted) << "of " << c.parallel << " at once";
        clients.clear();
        Stop();
    }
}

// Wrong guesses sent at once on many connections use up the address's tries
// as they arrive: a right password sent while they are still being checked
// is refused, as it would be after them one by one.
TEST_F(AbuseLimitsTest, GuessesSentAtOnceShareTheThrottlesTries)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    config.hashesPerAddress = 64;
    Start();
    const int guesses = 19;
    std::vector<std::unique_ptr<TestClient>> crowd;
    for (int i = 0; i <= guesses; ++i) {
        crowd.push_back(Connect());
        crowd.back()->CheckVersion();
    }
    for (int i = 0; i < guesses; ++i) {
        std::string login = LoginPayload(alice, "guess" + std::to_string(i));
        crowd[i]->Send(SERVER_LOGIN, login.data(), login.size());
    }
    // The first answer comes after a password check, and every guess above
    // was read before one could end.
    bool answered = false;
    for (int wait = 0; wait < 500 && !answered; ++wait) {
        for (int i = 0; i < guesses && !answered; ++i)
            answered = crowd[i]->HasData();
        if (!answered)
            usleep(10000);
    }
    ASSERT_TRUE(answered);
    std::string right = LoginPayload(alice, "secret1");
    crowd[guesses]->Send(SERVER_LOGIN, right.data(), right.size());
    for (auto& client : crowd) {
        std::optional<Message> answer = client->Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, SERVER_LOGIN_REFUSED);
    }
}

// Password checks are slow on purpose; one address that floods them gets a
// few workers' worth, and a login from another address is checked at once,
// not behind the whole flood.
TEST_F(AbuseLimitsTest, PasswordChecksOfOneAddressLeaveRoomForOthers)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    config.hashesPerAddress = 1;
    Start();
    const int flood = 24;
    const uint32_t elsewhere = 0x7F000002;  // 127.0.0.2
    std::vector<std::unique_ptr<TestClient>> crowd;
    for (int i = 0; i < flood; ++i) {
        crowd.push_back(Connect());
        crowd.back()->CheckVersion();
    }
    auto other = std::make_unique<TestClient>(server->Port(), elsewhere);
    other->CheckVersion();

    std::string login = LoginPayload(alice, "secret1");
    for (auto& client : crowd)
        client->Send(SERVER_LOGIN, login.data(), login.size());
    std::string bobLogin = LoginPayload(bob, "secret2");
    other->Send(SERVER_LOGIN, bobLogin.data(), bobLogin.size());

    std::optional<Message> answer = other->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, SERVER_LOGIN_OK);
    int answeredBefore = 0;
    for (auto& client : crowd)
        answeredBefore += client->HasData();
    EXPECT_LT(answeredBefore, flood / 2) << "the other address waited behind the flood";
    for (auto& client : crowd) {
        std::optional<Message> late = client->Receive();
        ASSERT_TRUE(late);
        EXPECT_EQ(late->type, SERVER_LOGIN_OK) << "every right password gets in in the end";
    }
}

TEST_F(AbuseLimitsTest, ConnectionsPerAddressAreCapped)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    config.connectionsPerAddress = 3;
    Start();
    std::vector<std::unique_ptr<TestClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(Connect());
        held.back()->CheckVersion();
    }
    auto oneTooMany = Connect();
    EXPECT_TRUE(oneTooMany->WaitForClose()) << "a fourth connection from the address";

    // A connection that ends makes room for the next one.
    held.pop_back();
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        auto next = Connect();
        try {
            served = next->Login(alice, "secret1") == SERVER_LOGIN_OK;
        } catch (const std::exception&) {
            usleep(100000);  // the server has not seen the close yet
        }
    }
    EXPECT_TRUE(served);
}
