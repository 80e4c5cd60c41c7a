// A client's session with nuvd over loopback: version, login, signup,
// addresses, details and search.
#include <arpa/inet.h>

#include <cstring>

#include "SqliteStore.h"
#include "ServerFixture.h"
#include "codes.h"

using SessionTest = ServerFixture;

namespace {
// The record is zeroed first, so every text field and a password shorter than its field end in
// NUL; the e-mail is built from the nickname.
USER_INFO_STRUCT SignupRecord(const std::string& nick, const std::string& password)
{
    USER_INFO_STRUCT info{};
    SetFieldText(info.nickname, sizeof info.nickname, nick);
    SetFieldText(info.email, sizeof info.email, nick + "@example.org");
    SetFieldText(info.firstName, sizeof info.firstName, "First");
    SetFieldText(info.lastName, sizeof info.lastName, "Last");
    // The password is copied raw and cut at the field size, so a password as long as the field
    // carries no NUL, which the "ten characters, no NUL" case relies on.
    std::memcpy(info.password, password.data(), std::min(password.size(), sizeof info.password));
    SetFieldText(info.webPage, sizeof info.webPage, "http://");
    return info;
}

// A number of 0 makes the server search by the text fields; an empty string leaves its field all
// zero.
SEARCH_INFO_STRUCT SearchFor(uint32_t number, const char* email, const char* nick, const char* first, const char* last)
{
    SEARCH_INFO_STRUCT record{};
    record.userNumber = number;
    SetFieldText(record.email, sizeof record.email, email);
    SetFieldText(record.nickname, sizeof record.nickname, nick);
    SetFieldText(record.firstName, sizeof record.firstName, first);
    SetFieldText(record.lastName, sizeof record.lastName, last);
    return record;
}

// Sends one search and collects the number from the start of each SERVER_SEARCH_RESULT until
// SERVER_SEARCH_DONE arrives.
std::vector<uint32_t> SearchHits(TestClient& client, const SEARCH_INFO_STRUCT& request)
{
    client.SendRecord(SERVER_SEARCH, request);
    std::vector<uint32_t> hits;
    for (;;) {
        std::optional<Message> answer = client.Receive();
        // A failed receive also ends the loop, returning whatever hits were gathered so far.
        if (!answer || answer->type == SERVER_SEARCH_DONE)
            return hits;
        EXPECT_EQ(answer->type, SERVER_SEARCH_RESULT);
        EXPECT_EQ(answer->payload.size(), sizeof(SEARCH_INFO_STRUCT));
        hits.push_back(PayloadU32(*answer));
    }
}
}  // namespace

TEST_F(SessionTest, VersionIsCheckedAgainstTheMinimumBuild)
{
    struct Case {
        uint32_t minimum;
        uint32_t build;
        uint16_t answer;
    } cases[] = {
        {0, 153, SERVER_VERSION_OK},
        {153, 153, SERVER_VERSION_OK},
        {154, 153, SERVER_VERSION_OLD},
    };
    // Each case writes its minimum build while the server is stopped, then starts a fresh server,
    // so no case sees another's minimum. Build 153 passes a minimum of 0 or 153 but is old against
    // 154.
    for (const Case& c : cases) {
        SqliteStore(config.storage.database).SetMinimumBuild(c.minimum);
        Start();
        auto client = Connect();
        client->SendRecord(SERVER_VERSION, c.build);
        std::optional<Message> answer = client->Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, c.answer) << "minimum " << c.minimum;
        Stop();
    }
}

TEST_F(SessionTest, LoginAnswersAndMessageOfTheDay)
{
    config.motd = "Welcome to nuvd";
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();

    struct Case {
        uint32_t number;
        std::string password;
        uint16_t answer;
    } cases[] = {
        {alice, "secret1", SERVER_LOGIN_OK},
        {alice, "Secret1", SERVER_LOGIN_REFUSED},
        {alice, "", SERVER_LOGIN_REFUSED},
        {alice + 1, "secret1", SERVER_LOGIN_REFUSED},
        {alice, "secret1xxxxx", SERVER_LOGIN_REFUSED},  // no NUL within ten bytes
    };
    for (const Case& c : cases) {
        auto client = Connect();
        EXPECT_EQ(client->Login(c.number, c.password), c.answer) << c.password;
        // A refused login gets no message of the day, so it is read only after SERVER_LOGIN_OK.
        if (c.answer == SERVER_LOGIN_OK) {
            std::optional<Message> motd = client->Receive();
            ASSERT_TRUE(motd);
            EXPECT_EQ(motd->type, SERVER_TEXT);
            EXPECT_EQ(PayloadText(*motd), "Welcome to nuvd");
            // The greeting text is sent with its terminating NUL.
            EXPECT_EQ(motd->payload.back(), 0);
        }
    }
}

TEST_F(SessionTest, LoginAndSignupNeedTheVersionFirst)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();
    auto client = Connect();
    // Hand-built login frame: the number fills bytes 0 to 3, the password starts at byte 4, and
    // the zeroed rest terminates it. It is sent without the version step, so it must be refused.
    uint8_t login[16] = {};
    std::memcpy(login, &alice, 4);
    std::memcpy(login + 4, "secret1", 7);
    client->Send(SERVER_LOGIN, login, sizeof login);
    EXPECT_EQ(client->Receive()->type, SERVER_LOGIN_REFUSED);

    client->SendRecord(SERVER_SIGNUP, SignupRecord("early", "secret1"));
    std::optional<Message> answer = client->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, SERVER_SIGNUP);
    // A refused signup is answered with SERVER_SIGNUP carrying number 0, not with a separate
    // refusal type.
    EXPECT_EQ(PayloadU32(*answer), 0u);
}

TEST_F(SessionTest, SignupCreatesAnAccountThatCanLogIn)
{
    Start();
    auto client = Connect();
    // Unlike the test above, the version is sent first, so signup may succeed.
    client->CheckVersion();
    client->SendRecord(SERVER_SIGNUP, SignupRecord("newbie", "pass1234"));
    std::optional<Message> answer = client->Receive();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->type, SERVER_SIGNUP);
    ASSERT_EQ(answer->payload.size(), 4u);
    uint32_t number = PayloadU32(*answer);
    // The number answered is the new account's, and it is never below kFirstUserNumber.
    EXPECT_GE(number, kFirstUserNumber);

    // Stored without the password in clear.
    std::optional<Account> stored = SqliteStore(config.storage.database).Find(number);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nickname, "newbie");
    // rfind at position 0 tests a prefix: the stored hash must begin with "$argon2id$" and must
    // not contain the password.
    EXPECT_EQ(stored->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(stored->passwordHash.find("pass1234"), std::string::npos);

    // A separate connection logging in with the new number proves the account works.
    EXPECT_EQ(Connect()->Login(number, "pass1234"), SERVER_LOGIN_OK);
}

TEST_F(SessionTest, SignupRefusesBadRecords)
{
    Start();
    struct Case {
        const char* why;
        USER_INFO_STRUCT record;
    } cases[] = {
        {"empty password", SignupRecord("a", "")},
        {"three characters", SignupRecord("a", "abc")},
        {"ten characters, no NUL", SignupRecord("a", "abcdefghij")},
        {"nickname without NUL",
         [] {
             // Filling the whole nickname with memset leaves it no NUL, although the record is
             // otherwise valid.
             USER_INFO_STRUCT r = SignupRecord("a", "secret1");
             std::memset(r.nickname, 'n', sizeof r.nickname);
             return r;
         }()},
        {"web page without NUL",
         [] {
             USER_INFO_STRUCT r = SignupRecord("a", "secret1");
             std::memset(r.webPage, 'w', sizeof r.webPage);
             return r;
         }()},
    };
    auto client = Connect();
    client->CheckVersion();
    // All cases share one connection that passed the version check, so each refusal is due to the
    // record alone.
    for (const Case& c : cases) {
        client->SendRecord(SERVER_SIGNUP, c.record);
        std::optional<Message> answer = client->Receive();
        ASSERT_TRUE(answer) << c.why;
        EXPECT_EQ(answer->type, SERVER_SIGNUP) << c.why;
        EXPECT_EQ(PayloadU32(*answer), 0u) << c.why;
    }
    // No refused record may leave an account behind.
    EXPECT_TRUE(SqliteStore(config.storage.database).All().empty());
}

TEST_F(SessionTest, AddressRequestGivesTheLiveAddressOrZero)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    uint32_t bob = MakeAccount(config.storage, "secret2");
    Start();
    auto aliceClient = LoggedIn(alice, "secret1");

    struct Case {
        uint32_t number;
        uint32_t address;
    } cases[] = {
        {alice, htonl(INADDR_LOOPBACK)},
        {bob, 0},        // not logged in
        {987654321, 0},  // no such account
    };
    // The address reply carries the asked number at offset 0 and the address at offset 4. Alice
    // connects over loopback, so her own address is INADDR_LOOPBACK in network order; an offline
    // or unknown number gets 0.
    for (const Case& c : cases) {
        aliceClient->SendRecord(SERVER_ADDRESS_REQUEST, c.number);
        std::optional<Message> answer = aliceClient->Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, SERVER_ADDRESS_INFO);
        ASSERT_EQ(answer->payload.size(), sizeof(IP_INFO_STRUCT));
        EXPECT_EQ(PayloadU32(*answer, 0), c.number);
        EXPECT_EQ(PayloadU32(*answer, 4), c.address) << c.number;
    }
}

TEST_F(SessionTest, DetailsRequestAnswersKnownUsersOnly)
{
    uint32_t alice = MakeAccount(config.storage, "secret1", "Alice", "alice@example.org");
    Start();
    auto client = LoggedIn(alice, "secret1");

    client->SendRecord(SERVER_USER_INFO_REQUEST, alice);
    std::optional<Message> answer = client->Receive();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->type, SERVER_USER_INFO);
    // User details come back in the search record layout.
    ASSERT_EQ(answer->payload.size(), sizeof(SEARCH_INFO_STRUCT));
    SEARCH_INFO_STRUCT record;
    std::memcpy(&record, answer->payload.data(), sizeof record);
    EXPECT_EQ(record.userNumber, alice);
    EXPECT_STREQ(record.nickname, "Alice");
    EXPECT_STREQ(record.email, "alice@example.org");

    // No answer for an unknown number: the next message is the address reply.
    uint32_t unknown = 555555;
    // An unknown number gets no reply at all. The address request sent right after must therefore
    // be the next answer.
    client->SendRecord(SERVER_USER_INFO_REQUEST, unknown);
    client->SendRecord(SERVER_ADDRESS_REQUEST, alice);
    answer = client->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, SERVER_ADDRESS_INFO);
}

TEST_F(SessionTest, SearchByNumberThenEmailThenNames)
{
    uint32_t alice = MakeAccount(config.storage, "secret1", "Alice", "alice@example.org");
    uint32_t alina = MakeAccount(config.storage, "secret1", "alice", "alina@example.org");
    {
        SqliteStore store(config.storage.database);
        USER_INFO_STRUCT bob{};
        SetFieldText(bob.nickname, sizeof bob.nickname, "Bob");
        SetFieldText(bob.firstName, sizeof bob.firstName, "Robert");
        SetFieldText(bob.lastName, sizeof bob.lastName, "Smith");
        // Bob is created straight in the store under number 4000, so the case "number wins over
        // texts" has a known number to find.
        store.Create(bob, "unused", 4000);
    }
    Start();
    auto client = LoggedIn(alice, "secret1");

    struct Case {
        const char* why;
        SEARCH_INFO_STRUCT request;
        std::vector<uint32_t> hits;
    } cases[] = {
        {"number wins over texts", SearchFor(4000, "alice@example.org", "", "", ""), {4000}},
        {"unknown number", SearchFor(4001, "", "", "", ""), {}},
        {"e-mail, any case", SearchFor(0, "ALICE@example.org", "", "", ""), {alice}},
        {"e-mail wins over nickname", SearchFor(0, "alina@example.org", "Bob", "", ""), {alina}},
        {"nickname, any case", SearchFor(0, "", "ALICE", "", ""), {alice, alina}},
        {"all given names must match", SearchFor(0, "", "bob", "robert", "smith"), {4000}},
        {"one name wrong", SearchFor(0, "", "bob", "rob", ""), {}},
        {"last name alone", SearchFor(0, "", "", "", "SMITH"), {4000}},
        {"nothing to search for", SearchFor(0, "", "", "", ""), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchHits(*client, c.request), c.hits) << c.why;

    SEARCH_INFO_STRUCT unterminated = SearchFor(0, "", "", "", "");
    // A nickname with no NUL within its field yields no hits rather than a match on its bytes.
    std::memset(unterminated.nickname, 'A', sizeof unterminated.nickname);
    EXPECT_TRUE(SearchHits(*client, unterminated).empty());
}

TEST_F(SessionTest, SearchHitsAreCapped)
{
    MakeNamesakes(config.storage, "Common", 130);
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();
    auto client = LoggedIn(alice, "secret1");
    // Even with 130 accounts made by MakeNamesakes, the search must return exactly kSearchHits
    // results.
    EXPECT_EQ(SearchHits(*client, SearchFor(0, "", "", "", "common")).size(), ServerLimits::kSearchHits);
}

// Logins are recorded in the store before their answer goes out: one the
// store cannot record is answered to nobody, and its client comes again.
TEST_F(SessionTest, ALoginTheStoreCannotRecordIsNotAnswered)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();
    SqliteDatabase database(config.storage.database);
    // The trigger aborts every insert into presence, so the login cannot be recorded, while the
    // password check still passes.
    database.Execute("CREATE TRIGGER refuse BEFORE INSERT ON presence BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    TestClient client(server->Port());
    // That login gets no SERVER_LOGIN_OK, and the server closes the connection.
    EXPECT_NE(client.Login(alice, "secret1"), SERVER_LOGIN_OK);
    EXPECT_TRUE(client.WaitForClose());

    // Once the trigger is dropped, a fresh login is recorded and the address request shows it
    // live.
    database.Execute("DROP TRIGGER refuse");
    auto again = LoggedIn(alice, "secret1");
    again->SendRecord(SERVER_ADDRESS_REQUEST, alice);
    std::optional<Message> answer = again->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadU32(*answer, 4), htonl(INADDR_LOOPBACK));
}

TEST_F(SessionTest, SecondLoginReplacesTheFirst)
{
    uint32_t alice = MakeAccount(config.storage, "secret1");
    Start();
    auto first = LoggedIn(alice, "secret1");
    auto second = LoggedIn(alice, "secret1");
    // The second login of the same account closes the first connection.
    EXPECT_TRUE(first->WaitForClose());

    second->SendRecord(SERVER_ADDRESS_REQUEST, alice);
    std::optional<Message> answer = second->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadU32(*answer, 4), htonl(INADDR_LOOPBACK)) << "the newer session is the live one";
}
