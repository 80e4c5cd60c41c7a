// The same cases against every storage engine: what nuvd keeps must read
// back the same whether one node keeps it in SQLite or many in PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Storage.h"
#include "TestPostgres.h"
#include "Wire.h"

namespace {
using Engine = StorageOptions::Engine;

// Each test runs once per engine on storage nobody used before, so ids, counts and numbers start
// from nothing.
class StorageTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // FreshStorage fills options and is false only for PostgreSQL when the cluster cannot
        // start; the macro then skips or fails from SetUp, and gtest runs no test body after that.
        if (!FreshStorage(GetParam(), dir, options))
            NUV_WITHOUT_POSTGRES();
        store = OpenStorage(options);
    }

    // Number 0 asks the store to pick; the stored hash is "$argon2id$hash-of-" plus the nickname,
    // which the tests read back.
    uint32_t Create(const std::string& nick, const std::string& email, uint32_t number = 0,
                    const std::string& first = "", const std::string& last = "")
    {
        // Value-initialized, so fields not set below stay empty text.
        USER_INFO_STRUCT profile{};
        SetFieldText(profile.nickname, sizeof profile.nickname, nick);
        SetFieldText(profile.email, sizeof profile.email, email);
        SetFieldText(profile.firstName, sizeof profile.firstName, first);
        SetFieldText(profile.lastName, sizeof profile.lastName, last);
        SetFieldText(profile.password, sizeof profile.password, "secret");
        return store->Create(profile, "$argon2id$hash-of-" + nick, number);
    }

    // Keeps the order the store returned, so comparisons check the order as well as the members.
    static std::vector<uint32_t> Numbers(const std::vector<Account>& accounts)
    {
        std::vector<uint32_t> numbers;
        for (const Account& account : accounts)
            numbers.push_back(account.number);
        return numbers;
    }

    // Every message has sender 4242 unless a test changes it; the mailbox counts by sender rely on
    // that.
    StoredMessage Message(uint32_t addressee, const std::string& payload, uint64_t time = 0x01D0000000000000ull)
    {
        StoredMessage message;
        message.addressee = addressee;
        message.sender = 4242;
        message.type = 1060;
        message.time = time;
        message.payload = payload;
        return message;
    }

    TempDirectory dir;
    StorageOptions options;
    std::unique_ptr<Storage> store;
};

std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    // Gives the parameter a readable suffix in the test names.
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgresql";
}
}  // namespace

TEST_P(StorageTest, AccountsAreNumberedAndReadBack)
{
    EXPECT_EQ(Create("first", "a@x.org"), kFirstUserNumber);
    EXPECT_EQ(Create("chosen", "b@x.org", 5000), 5000u);
    // Expected 5001: automatic numbering goes on after the 5000 just chosen.
    EXPECT_EQ(Create("next", "c@x.org"), 5001u);
    // A number already taken makes Create return 0 instead of an account.
    EXPECT_EQ(Create("again", "d@x.org", 5000), 0u) << "a taken number";
    EXPECT_EQ(Create("last", "e@x.org", kLastUserNumber), kLastUserNumber);
    // With kLastUserNumber taken, automatic numbering returns 0 rather than starting again lower.
    EXPECT_EQ(Create("none left", "f@x.org"), 0u) << "no number after the last one";

    std::optional<Account> found = store->Find(5000);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nickname, "chosen");
    EXPECT_EQ(found->email, "b@x.org");
    EXPECT_EQ(found->passwordHash, "$argon2id$hash-of-chosen");
    EXPECT_FALSE(store->Find(4999));
    // All lists accounts by ascending number; the failed creations left no rows.
    EXPECT_EQ(Numbers(store->All()), (std::vector<uint32_t>{kFirstUserNumber, 5000, 5001, kLastUserNumber}));
}

TEST_P(StorageTest, SearchMatchesWholeTextsRegardlessOfAsciiCase)
{
    // Ann and Bob share the last name Lee, and Bob and Cat the first name Bob, so each criterion
    // picks out a different set.
    uint32_t ann = Create("Ann", "Ann@Example.org", 0, "Ann", "Lee");
    uint32_t bob = Create("bob", "bob@example.org", 0, "Bob", "Lee");
    uint32_t cat = Create("Cat", "cat@example.org", 0, "Bob", "Smith");
    // Single-byte texts of the client: e-acute (0xE9) and E-acute (0xC9)
    // are different letters to an ASCII comparison.
    uint32_t rene = Create("Ren\xE9", "rene@example.org");

    // Criteria are given in order number, e-mail, nickname, first name, last name; a number wins
    // over an e-mail and an e-mail over names.
    struct Case {
        const char* what;
        SearchCriteria criteria;
        std::vector<uint32_t> hits;
    } cases[] = {
        {"number", {bob, "", "", "", ""}, {bob}},
        {"number first", {ann, "bob@example.org", "", "", ""}, {ann}},
        {"e-mail, other case", {0, "ANN@example.ORG", "", "", ""}, {ann}},
        {"e-mail, no part match", {0, "example.org", "", "", ""}, {}},
        {"last name", {0, "", "", "", "lee"}, {ann, bob}},
        {"first and last name", {0, "", "", "bob", "LEE"}, {bob}},
        {"nickname", {0, "", "CAT", "", ""}, {cat}},
        {"e-mail before names", {0, "cat@example.org", "Ann", "", ""}, {cat}},
        {"non-ASCII byte as stored", {0, "", "Ren\xE9", "", ""}, {rene}},
        {"non-ASCII byte of another case", {0, "", "REN\xC9", "", ""}, {}},
        {"no criterion", {0, "", "", "", ""}, {}},
    };
    // A limit of 100 is above every expected hit count, so only the criteria decide.
    for (const Case& c : cases)
        EXPECT_EQ(Numbers(store->Search(c.criteria, 100)), c.hits) << c.what;
    // With limit 1, Lee matches Ann and Bob but only Ann, the lower number, comes back.
    EXPECT_EQ(Numbers(store->Search({0, "", "", "", "Lee"}, 1)), (std::vector<uint32_t>{ann})) << "limit";
    // The non-ASCII byte is stored and read back unchanged.
    EXPECT_EQ(store->Find(rene)->nickname, "Ren\xE9");
}

TEST_P(StorageTest, MinimumBuildDefaultsToZeroAndKeepsTheLastValue)
{
    EXPECT_EQ(store->MinimumBuild(), 0u);
    store->SetMinimumBuild(154);
    store->SetMinimumBuild(160);
    EXPECT_EQ(store->MinimumBuild(), 160u);
    // A new connection sees 160, so the value is stored, not kept in the object.
    EXPECT_EQ(OpenStorage(options)->MinimumBuild(), 160u) << "another connection";
}

TEST_P(StorageTest, MessagesComeBackInOrderUntilDeleted)
{
    // Seven bytes with NULs and 0xFF inside, to show payloads are kept byte for byte rather than
    // as text.
    std::string binary("a\0b\xFF\x01z\0", 7);
    int64_t first = store->StoreMessage(Message(7, binary, 111));
    int64_t second = store->StoreMessage(Message(7, std::string("two") + '\0', 222));
    int64_t other = store->StoreMessage(Message(8, std::string("else") + '\0'));
    int64_t third = store->StoreMessage(Message(7, std::string("three") + '\0', 333));
    // Ids grow in the order messages were stored, which MessagesAfter paging depends on.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(store->CountMessages(7), 3u);
    EXPECT_EQ(store->CountMessages(9), 0u);
    StoredMessage fromAnother = Message(7, std::string("four") + '\0');
    fromAnother.sender = 4343;
    int64_t fourth = store->StoreMessage(fromAnother);
    // Mailbox 7 from 4242 is first, second and third; the message from 4343 is counted apart.
    EXPECT_EQ(store->CountMessagesFrom(7, 4242), 3u);
    EXPECT_EQ(store->CountMessagesFrom(7, 4343), 1u);
    EXPECT_EQ(store->CountMessagesFrom(8, 4343), 0u);
    // Deleting fourth leaves first, second and third for the paging below.
    store->DeleteMessages({fourth});

    // MessagesAfter returns the mailbox's messages with ids above the given one, oldest first, at
    // most the limit; 0 starts at the beginning.
    std::vector<StoredMessage> batch = store->MessagesAfter(7, 0, 2);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].id, first);
    EXPECT_EQ(batch[0].payload, binary);
    EXPECT_EQ(batch[0].addressee, 7u);
    EXPECT_EQ(batch[0].sender, 4242u);
    EXPECT_EQ(batch[0].type, 1060);
    EXPECT_EQ(batch[0].time, 111u);
    EXPECT_EQ(batch[1].id, second);
    // Paging on from second skips first and second and finds only third.
    batch = store->MessagesAfter(7, second, 10);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].id, third);

    store->DeleteMessages({first, third});
    // An empty id list changes nothing.
    store->DeleteMessages({});
    batch = store->MessagesAfter(7, 0, 10);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].id, second);
    // Deletes in mailbox 7 left mailbox 8 alone.
    EXPECT_EQ(store->MessagesAfter(8, 0, 10).front().id, other);
}

// The counts the mailbox caps read stay exact through stores, batches and
// deletes, whether a mailbox was counted before its changes or after.
TEST_P(StorageTest, MailboxCountsFollowEveryStoreAndDelete)
{
    // Counting before any store shows counts taken early are not kept stale.
    EXPECT_EQ(store->CountMessages(7), 0u);
    EXPECT_EQ(store->CountMessagesFrom(7, 4242), 0u);
    int64_t single = store->StoreMessage(Message(7, std::string("a") + '\0'));
    std::vector<StoredMessage> batch{Message(7, std::string("b") + '\0'), Message(8, std::string("c") + '\0'),
                                     Message(7, std::string("d") + '\0')};
    batch[2].sender = 4343;
    // StoreMessages writes each row's id back into the vector; the delete below uses batch[2].id.
    store->StoreMessages(batch);

    struct Count {
        uint32_t addressee;
        uint32_t sender;
        size_t total;
        size_t fromSender;
    };
    // For each mailbox and sender, checks both the mailbox total and the count from that sender.
    auto expect = [](Storage& storage, const char* when, std::initializer_list<Count> counts) {
        for (const Count& c : counts) {
            EXPECT_EQ(storage.CountMessages(c.addressee), c.total) << when << ", mailbox " << c.addressee;
            EXPECT_EQ(storage.CountMessagesFrom(c.addressee, c.sender), c.fromSender)
                << when << ", mailbox " << c.addressee << " from " << c.sender;
        }
    };
    // Mailbox 7 holds a and b from 4242 and d from 4343: 3 in all, 2 and 1 by sender; mailbox 8
    // holds only c.
    expect(*store, "stored", {{7, 4242, 3, 2}, {7, 4343, 3, 1}, {8, 4242, 1, 1}});

    // Deletes a and d; batch[2].id + 1000 names no message and is passed over, leaving b alone in
    // mailbox 7.
    store->DeleteMessages({single, batch[2].id, batch[2].id + 1000});
    store->DeleteMessages({single});  // deleted before: changes nothing
    expect(*store, "deleted", {{7, 4242, 1, 1}, {7, 4343, 1, 0}, {8, 4242, 1, 1}});
    // A new connection reads the same counts, so they come from what was stored.
    expect(*OpenStorage(options), "another connection", {{7, 4242, 1, 1}, {7, 4343, 1, 0}, {8, 4242, 1, 1}});
}

// A busy round stores hundreds of messages and forgets hundreds of
// acknowledged ones in one go: each keeps its own id, every acknowledged one
// goes, whatever the size of the group, and nothing else does.
TEST_P(StorageTest, ABusyRoundStoresAndForgetsManyMessagesAtOnce)
{
    std::vector<StoredMessage> stored;
    // 400 messages, odd i to mailbox 7 and even i to 8: 200 in each.
    for (int i = 0; i < 400; ++i)
        stored.push_back(Message(i % 2 ? 7 : 8, "m" + std::to_string(i) + '\0'));
    store->StoreMessages(stored);
    // Each message got the id of its own row.
    std::map<int64_t, std::string> rows;
    for (uint32_t mailbox : {7u, 8u})
        for (const StoredMessage& message : store->MessagesAfter(mailbox, 0, 1000))
            rows[message.id] = message.payload;
    std::vector<int64_t> kept;
    for (const StoredMessage& message : stored) {
        // A missing id gives an empty payload in the map, so a wrong or absent id fails here.
        EXPECT_EQ(rows[message.id], message.payload);
        kept.push_back(message.id);
    }
    // Sorted ascending to compare with left(), which sorts the ids it finds.
    std::sort(kept.begin(), kept.end());

    auto left = [&] {
        std::vector<int64_t> ids;
        for (uint32_t mailbox : {7u, 8u})
            for (const StoredMessage& message : store->MessagesAfter(mailbox, 0, 1000))
                ids.push_back(message.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Group sizes sit on both sides of 64 and 128; together they take 322 of the 400, leaving 78.
    for (size_t forgotten : {1u, 63u, 64u, 65u, 129u}) {
        ASSERT_GE(kept.size(), forgotten);
        std::vector<int64_t> acknowledged(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(forgotten));
        // The first id is repeated, so a duplicate in one delete must not fail or remove more.
        acknowledged.push_back(acknowledged.front());  // acknowledged twice
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(forgotten));
        store->DeleteMessages(acknowledged);
        EXPECT_EQ(left(), kept) << forgotten << " acknowledged";
        // The counts must drop by exactly the number of distinct ids deleted.
        EXPECT_EQ(store->CountMessages(7) + store->CountMessages(8), kept.size()) << forgotten << " acknowledged";
    }
}

TEST_P(StorageTest, OperatorFlagIsSetAndClearedAndKept)
{
    // An empty profile and number 0 are enough for an account whose flag alone matters.
    uint32_t user = store->Create(USER_INFO_STRUCT{}, "hash", 0);
    EXPECT_FALSE(store->IsOperator(user));
    store->SetOperator(user, true);
    store->SetOperator(user, true);  // twice is once
    EXPECT_TRUE(store->IsOperator(user));
    EXPECT_TRUE(OpenStorage(options)->IsOperator(user)) << "another connection";
    // The flag belongs to one account; the next number is not an operator.
    EXPECT_FALSE(store->IsOperator(user + 1));
    store->SetOperator(user, false);
    EXPECT_FALSE(store->IsOperator(user));
}

TEST_P(StorageTest, PresenceFollowsLoginsAndRestarts)
{
    // StartNode comes before any presence change on this node.
    store->StartNode();
    store->SetOnline(7, 0x0100007F);
    store->SetOnline(8, 0x0200007F);
    // A second login replaces the address instead of adding a record.
    store->SetOnline(7, 0x0300007F);  // logged in again from elsewhere
    EXPECT_EQ(store->OnlineAddress(7), 0x0300007Fu);
    EXPECT_EQ(store->OnlineAddress(8), 0x0200007Fu);
    // A user never online reads 0.
    EXPECT_EQ(store->OnlineAddress(9), 0u);
    store->SetOffline(8);
    EXPECT_EQ(store->OnlineAddress(8), 0u);

    // A node that died with users online starts again: nobody is online.
    store = OpenStorage(options);
    store->StartNode();
    EXPECT_EQ(store->OnlineAddress(7), 0u);
    store->SetOnline(7, 0x0100007F);
    // StopNode clears the node's online users.
    store->StopNode();
    EXPECT_EQ(store->OnlineAddress(7), 0u);
}

// A round's logins and logouts are written at once; a logout ends only
// this node's record of the user.
TEST_P(StorageTest, PresenceOfARoundIsWrittenAtOnce)
{
    store->StartNode();
    store->SetOnline(7, 0x0100007F);
    store->SetOnline(8, 0x0200007F);
    // Each entry is user, online, address: 7 goes offline, 8 moves, 9 comes online, and 10 goes
    // offline without ever being online.
    store->UpdatePresence({{7, false, 0}, {8, true, 0x0500007F}, {9, true, 0x0300007F}, {10, false, 0}});
    struct Case {
        uint32_t user;
        uint32_t address;
    } cases[] = {{7, 0}, {8, 0x0500007F}, {9, 0x0300007F}, {10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(store->OnlineAddress(c.user), c.address) << c.user;
    // An empty round changes nothing.
    store->UpdatePresence({});

    // Only PostgreSQL is shared by several nodes; a second node under another name sends logouts
    // for users the first node recorded.
    if (GetParam() == Engine::Postgresql) {
        StorageOptions other = options;
        other.node = "other";
        std::unique_ptr<Storage> otherNode = OpenStorage(other);
        otherNode->StartNode();
        otherNode->UpdatePresence({{8, false, 0}, {9, false, 0}});
        EXPECT_EQ(store->OnlineAddress(8), 0x0500007Fu) << "recorded on the first node, not the other";
        EXPECT_EQ(store->OnlineAddress(9), 0x0300007Fu);
    }
}

// Every test runs once for SQLite and once for PostgreSQL; the PostgreSQL runs skip or fail in
// SetUp where no cluster starts.
INSTANTIATE_TEST_SUITE_P(Engines, StorageTest, ::testing::Values(Engine::Sqlite, Engine::Postgresql), EngineName);
