// Several nuvd nodes on one PostgreSQL database behave as one server: a
// message stored on one node reaches its addressee on another at once,
// addresses are known everywhere, and a second login ends the first.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "Relay.h"
#include "TestPostgres.h"
#include "codes.h"

namespace {
class NodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FreshStorage(StorageOptions::Engine::Postgresql, dir, storage))
            NUV_WITHOUT_POSTGRES();
        alice = MakeAccount(storage, "secret1");
        bob = MakeAccount(storage, "secret2");
    }

    std::unique_ptr<RunningServer> StartNode(const std::string& name)
    {
        ServerConfig config;
        config.listenAddress = "127.0.0.1";
        config.port = 0;
        config.storage = storage;
        config.storage.node = name;
        return std::make_unique<RunningServer>(config);
    }

    static std::unique_ptr<TestClient> LoggedIn(RunningServer& node, uint32_t number, const std::string& password)
    {
        auto client = std::make_unique<TestClient>(node.Port());
        EXPECT_EQ(client->Login(number, password), SERVER_LOGIN_OK);
        return client;
    }

    static uint32_t AddressOf(TestClient& client, uint32_t number)
    {
        client.SendRecord(SERVER_ADDRESS_REQUEST, number);
        std::optional<Message> answer = client.Receive();
        if (!answer || answer->type != SERVER_ADDRESS_INFO || PayloadU32(*answer) != number)
            return 0xFFFFFFFF;
        return PayloadU32(*answer, 4);
    }

    TempDirectory dir;
    StorageOptions storage;
    uint32_t alice = 0;
    uint32_t bob = 0;
};

}  // namespace

TEST_F(NodesTest, MessageStoredOnOneNodeReachesItsAddresseeOnAnotherAtOnce)
{
    auto node1 = StartNode("node1");
    auto node2 = StartNode("node2");
    auto aliceClient = LoggedIn(*node1, alice, "secret1");
    auto bobClient = LoggedIn(*node2, bob, "secret2");

    for (const char* text : {"first from node 2", "second from node 2"}) {
        std::vector<uint8_t> request = TextRelay(bob, alice, text);
        bobClient->Send(SERVER_RELAY, request.data(), request.size());
        std::optional<Message> answer = bobClient->Receive();
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->type, SERVER_RELAY_RESULT);
        EXPECT_EQ(PayloadU32(*answer, 4), RELAY_DELIVERING) << "the addressee is online, on the other node";

        // Alice's client hears nothing else meanwhile: without a word
        // between the nodes this waits until her next login.
        std::optional<Message> event = aliceClient->Receive();
        ASSERT_TRUE(event) << text;
        ASSERT_EQ(event->type, SERVER_EVENT);
        EventHeader header;
        std::memcpy(&header, event->payload.data(), sizeof header);
        EXPECT_EQ(header.sender, bob);
        EXPECT_STREQ(reinterpret_cast<const char*>(event->payload.data() + sizeof header + 4), text);
        aliceClient->Send(SERVER_EVENT_RECEIVED, event->payload.data() + sizeof header, 4);
    }
    // Acknowledged, so deleted: a later login on either node gets nothing again.
    EXPECT_EQ(AddressOf(*aliceClient, bob), htonl(INADDR_LOOPBACK)) << "the acknowledgements were read";
    aliceClient.reset();
    auto again = LoggedIn(*node2, alice, "secret1");
    EXPECT_EQ(AddressOf(*again, bob), htonl(INADDR_LOOPBACK)) << "no stored message came first";
}

// Stored by one node, handed out by another, acknowledged on a third
// connection: the shared store forgets it only then.
TEST_F(NodesTest, AMessageNotAcknowledgedComesAgainOnAnyNode)
{
    auto node1 = StartNode("node1");
    auto node2 = StartNode("node2");
    auto bobClient = LoggedIn(*node2, bob, "secret2");
    std::vector<uint8_t> request = TextRelay(bob, alice, "keep me");
    bobClient->Send(SERVER_RELAY, request.data(), request.size());
    ASSERT_EQ(bobClient->Receive()->type, SERVER_RELAY_RESULT);

    std::vector<uint8_t> first;
    for (RunningServer* node : {node1.get(), node2.get()}) {
        auto aliceClient = LoggedIn(*node, alice, "secret1");
        std::optional<Message> event = aliceClient->Receive();
        ASSERT_TRUE(event);
        ASSERT_EQ(event->type, SERVER_EVENT);
        if (first.empty())
            first = event->payload;
        EXPECT_EQ(event->payload, first) << "each copy is the same to the byte";
        if (node == node2.get()) {
            aliceClient->Send(SERVER_EVENT_RECEIVED, event->payload.data() + sizeof(EventHeader), 4);
            EXPECT_EQ(AddressOf(*aliceClient, bob), htonl(INADDR_LOOPBACK));
            aliceClient.reset();
            auto again = LoggedIn(*node1, alice, "secret1");
            EXPECT_EQ(AddressOf(*again, bob), htonl(INADDR_LOOPBACK)) << "acknowledged, yet sent again";
            return;
        }
    }
}

TEST_F(NodesTest, MessagesFromBothNodesAtOnceAllArrive)
{
    uint32_t carol = MakeAccount(storage, "secret3");
    auto node1 = StartNode("node1");
    auto node2 = StartNode("node2");
    auto aliceClient = LoggedIn(*node1, alice, "secret1");
    auto bobClient = LoggedIn(*node2, bob, "secret2");
    auto carolClient = LoggedIn(*node1, carol, "secret3");

    // Stored by both nodes interleaved: one node's message may get its id
    // before the other's and reach the database after it.
    constexpr int kEach = 30;
    for (int i = 0; i < kEach; ++i) {
        for (TestClient* sender : {bobClient.get(), carolClient.get()}) {
            std::vector<uint8_t> request =
                TextRelay(sender == bobClient.get() ? bob : carol, alice, "message " + std::to_string(i));
            sender->Send(SERVER_RELAY, request.data(), request.size());
        }
    }
    std::map<uint32_t, int> received;
    for (int i = 0; i < 2 * kEach; ++i) {
        std::optional<Message> event = aliceClient->Receive();
        ASSERT_TRUE(event) << "only " << i << " of " << 2 * kEach << " arrived";
        ASSERT_EQ(event->type, SERVER_EVENT);
        EventHeader header;
        std::memcpy(&header, event->payload.data(), sizeof header);
        ++received[header.sender];
    }
    EXPECT_EQ(received[bob], kEach);
    EXPECT_EQ(received[carol], kEach);
}

TEST_F(NodesTest, AddressRequestsAnswerForUsersOnAnyNode)
{
    auto node1 = StartNode("node1");
    auto node2 = StartNode("node2");
    auto bobClient = LoggedIn(*node2, bob, "secret2");
    EXPECT_EQ(AddressOf(*bobClient, alice), 0u) << "not logged in anywhere";

    auto aliceClient = LoggedIn(*node1, alice, "secret1");
    EXPECT_EQ(AddressOf(*bobClient, alice), htonl(INADDR_LOOPBACK));

    aliceClient.reset();
    for (int i = 0; i < 50 && AddressOf(*bobClient, alice) != 0; ++i)
        usleep(100000);
    EXPECT_EQ(AddressOf(*bobClient, alice), 0u) << "logged out on node 1";
}

TEST_F(NodesTest, SecondLoginOnAnotherNodeEndsTheFirst)
{
    auto node1 = StartNode("node1");
    auto node2 = StartNode("node2");
    auto first = LoggedIn(*node1, alice, "secret1");
    auto second = LoggedIn(*node2, alice, "secret1");
    EXPECT_TRUE(first->WaitForClose()) << "node 1 kept the older session";

    // The newer session stays, and stays the one others find.
    auto bobClient = LoggedIn(*node1, bob, "secret2");
    usleep(300000);  // node 1 closing its session must not take the user offline
    EXPECT_EQ(AddressOf(*bobClient, alice), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(AddressOf(*second, bob), htonl(INADDR_LOOPBACK));
}

TEST_F(NodesTest, UsersOfASilentNodeCountAsOffline)
{
    StorageOptions silent = storage;
    silent.node = "silent";
    silent.nodeTimeoutSeconds = 1;
    StorageOptions watcher = silent;
    watcher.node = "watcher";
    std::unique_ptr<Storage> dead = OpenStorage(silent);
    std::unique_ptr<Storage> alive = OpenStorage(watcher);
    dead->StartNode();
    alive->StartNode();
    dead->SetOnline(alice, 0x0100007F);
    EXPECT_EQ(alive->OnlineAddress(alice), 0x0100007Fu);

    // The node stops saying it lives, as when its machine dies.
    sleep(2);
    alive->NodeAlive();
    EXPECT_EQ(alive->OnlineAddress(alice), 0u);
    // A user who logs in again on a live node is found there.
    alive->SetOnline(alice, 0x0200007F);
    EXPECT_EQ(alive->OnlineAddress(alice), 0x0200007Fu);
    dead->SetOffline(alice);
    EXPECT_EQ(alive->OnlineAddress(alice), 0x0200007Fu) << "the dead node cleared a record that is not its own";
}
