// Everything a nuvd node keeps beyond its connections: accounts, messages
// waiting for their addressee, where each logged-in user is, and server
// settings. SQLite serves one node; PostgreSQL lets several nodes share it.
// Used from the event loop's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records.h"

struct Account {
    uint32_t number = 0;
    std::string passwordHash;
    std::string email;
    std::string nickname;
    std::string firstName;
    std::string lastName;
};

// What a search may match; empty texts and a zero number are not criteria.
// Texts match whole and regardless of ASCII case.
struct SearchCriteria {
    uint32_t number = 0;
    std::string email;
    std::string nickname;
    std::string firstName;
    std::string lastName;
};

struct StoredMessage {
    int64_t id = 0;
    uint32_t addressee = 0;
    uint32_t sender = 0;
    uint16_t type = 0;
    uint64_t time = 0;
    std::string payload;
};

// What another node sharing the storage tells this one.
struct NodeSignal {
    enum class Kind {
        MessageStored,  // a message for `user` was stored: deliver it if the user is here
        SessionTaken,   // `user` logged in on another node: end the session here
        Resync,         // signals may have been missed: look at every session
    };
    Kind kind;
    uint32_t user = 0;
};

// One user's presence on this node after a round of logins and logouts.
struct PresenceChange {
    uint32_t user = 0;
    bool online = false;
    uint32_t address = 0;  // while online: IPv4, network byte order
};

// Numbers the client can show and type: at most nine digits.
constexpr uint32_t kFirstUserNumber = 1000;
constexpr uint32_t kLastUserNumber = 999999999;

class Storage {
public:
    virtual ~Storage() = default;

    virtual std::optional<Account> Find(uint32_t number) = 0;
    // Creates an account from a validated record; `number` 0 takes the next
    // free one. Returns the account's number, 0 when the number is taken.
    virtual uint32_t Create(const USER_INFO_STRUCT& profile, const std::string& passwordHash, uint32_t number) = 0;
    virtual std::vector<Account> Search(const SearchCriteria& criteria, size_t limit) = 0;
    virtual std::vector<Account> All() = 0;

    // Operator accounts may relay system messages; the operator's command
    // sets the flag (nuvd set-operator).
    virtual bool IsOperator(uint32_t number) = 0;
    virtual void SetOperator(uint32_t number, bool isOperator) = 0;

    virtual uint32_t MinimumBuild() = 0;
    virtual void SetMinimumBuild(uint32_t build) = 0;

    // Stored messages come back in the order of their ids.
    virtual int64_t StoreMessage(const StoredMessage& message) = 0;
    // Stores them all in one transaction, or none (it throws), and sets each
    // one's id: the event loop's group commit of one round.
    virtual void StoreMessages(std::vector<StoredMessage>& messages) = 0;
    // The end of a round of the event loop: forgets the messages their
    // addressees acknowledged and stores the new ones as StoreMessages does
    // (it throws when they are not stored). True when the acknowledged ones
    // are gone; else they are to be forgotten later. This one deletes them
    // in a transaction of their own first.
    virtual bool StoreRound(std::vector<StoredMessage>& messages, const std::vector<int64_t>& acknowledged);
    virtual size_t CountMessages(uint32_t addressee) = 0;
    virtual size_t CountMessagesFrom(uint32_t addressee, uint32_t sender) = 0;
    virtual std::vector<StoredMessage> MessagesAfter(uint32_t addressee, int64_t afterId, size_t limit) = 0;
    virtual void DeleteMessages(const std::vector<int64_t>& ids) = 0;

    // Presence: which node a logged-in user is on, and from what address.
    // A node starts by forgetting what an earlier run of it left behind,
    // says it is alive every few seconds, and leaves on a clean stop; users
    // of a node silent for longer than the node timeout count as offline.
    virtual void StartNode() = 0;
    virtual void NodeAlive() = 0;
    virtual void StopNode() = 0;
    virtual void SetOnline(uint32_t user, uint32_t address) = 0;
    // Only while the user is still recorded on this node.
    virtual void SetOffline(uint32_t user) = 0;
    // All of them in one transaction; a shared store also tells the other
    // nodes of each login, so they end their session of that user.
    virtual void UpdatePresence(const std::vector<PresenceChange>& changes) = 0;
    // The user's address (IPv4, network byte order) on any live node, else 0.
    virtual uint32_t OnlineAddress(uint32_t user) = 0;

    // Whether other nodes store messages in it too.
    virtual bool Shared() const { return false; }
    // Signals between nodes. A storage no other node shares has none: its
    // NotifyFd is -1. StoreMessage and UpdatePresence signal by themselves.
    virtual int NotifyFd() const { return -1; }
    virtual std::vector<NodeSignal> TakeSignals() { return {}; }
};

struct StorageOptions {
    enum class Engine { Sqlite, Postgresql };
    Engine engine = Engine::Sqlite;
    // The SQLite file, or a libpq connection string.
    std::string database = "nuvd.db";
    // This node's name among the nodes sharing the storage.
    std::string node = "nuvd";
    int nodeTimeoutSeconds = 30;
};

std::unique_ptr<Storage> OpenStorage(const StorageOptions& options);
// "sqlite" or "postgresql"; nothing for any other word.
std::optional<StorageOptions::Engine> EngineNamed(const std::string& name);
