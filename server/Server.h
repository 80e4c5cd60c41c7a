// nuvd's event loop: one thread, epoll, non-blocking sockets. Password
// hashing is the only work done elsewhere (HashPool).
#pragma once

#include <chrono>
#include <deque>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HashPool.h"
#include "LoginThrottle.h"
#include "MessageBatch.h"
#include "PresenceBatch.h"
#include "Quotas.h"
#include "Session.h"
#include "Storage.h"
#include "UniqueFd.h"
#include "codes.h"

struct ServerConfig {
    std::string listenAddress = "0.0.0.0";
    uint16_t port = PORT_SERVER;  // 0 picks a free port (tests)
    StorageOptions storage;       // storage.node: "" names the node after host and port
    std::string motd;
    int idleTimeoutSeconds = 180;
    int loginTimeoutSeconds = 30;

    // What one client address may do (docs/operator.md, "Limits against abuse").
    int connectionsPerAddress = 32;  // open connections at once
    int hashesPerAddress = 4;        // logins and signups whose password is being checked
    int signupsPerAddressHour = 10;  // accounts created per hour
    // What one account may send through the server, and what waits for one.
    int relaysPerMinute = 60;       // relay requests per sender and minute
    int mailboxCap = 1000;          // undelivered messages per addressee
    int mailboxCapPerSender = 100;  // of those, from any one sender
};

// Limits a client meets; docs/protocol.md lists them too.
struct ServerLimits {
    static constexpr size_t kOutputCap = 256 * 1024;     // unread output before we hang up
    static constexpr size_t kBacklogRefill = 64 * 1024;  // stored messages queue below this
    static constexpr size_t kBacklogBatch = 32;
    static constexpr size_t kSearchHits = 100;
    static constexpr int kLoginGuesses = 5;
    static constexpr int kLoginWindowSeconds = 60;
    static constexpr int kLoginPenaltySeconds = 60;
    // Descriptors kept for everything but clients: the database's files,
    // the event loop's own, connections to PostgreSQL, the log.
    static constexpr size_t kReservedDescriptors = 32;
};

class Server {
public:
    explicit Server(const ServerConfig& config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t Port() const { return port_; }
    // Serves until RequestStop.
    void Run();
    // Safe from a signal handler and from another thread.
    void RequestStop();

private:
    using Clock = Session::Clock;

    // Event loop and sockets (Server.cpp).
    void Watch(int fd, uint64_t key, uint32_t events);
    void AcceptAll();
    void RefuseWithSpare();
    void FlushDeliveredMessages();
    void OnSessionEvent(uint64_t id, uint32_t events);
    void ReadFrom(Session& session);
    void ProcessInput(Session& session);
    // Output goes out at the end of the round, after the round's messages
    // are stored: Flush only marks the session, EndRound stores and sends.
    void Flush(Session& session);
    void EndRound();
    void StorePresence();
    void StoreRound();
    void Send(Session& session);
    void UpdateInterest(Session& session);
    void Close(Session& session, const char* reason);
    void CloseAfterRound(Session& session, const char* reason);
    void ReapClosed();
    void OnTick(Clock::time_point now);
    void OnNodeSignals();
    void WatchNodeSignals();
    Session* FindSession(uint64_t id);
    Session* OnlineSession(uint32_t user);

    // Requests (RequestHandlers.cpp).
    void Dispatch(Session& session, const Frame& frame);
    bool NeedsLogin(uint16_t type) const;
    void OnVersion(Session& session, const Frame& frame);
    void OnLogin(Session& session, const Frame& frame);
    void OnSignup(Session& session, const Frame& frame);
    void OnAddressRequest(Session& session, const Frame& frame);
    void OnUserInfoRequest(Session& session, const Frame& frame);
    void OnSearch(Session& session, const Frame& frame);
    void OnHashResults();
    void FinishLogin(Session& session, bool passwordMatches);
    void FinishSignup(Session& session, const HashResult& result);
    void RefuseLogin(Session& session);
    bool StartLogin(Session& session);
    void EndLogin(Session& session);
    bool StartSignup(Session& session);
    void WaitForTurn(Session& session);
    void ServeWaiting(uint32_t address);
    void AcceptLogin(Session& session, uint32_t user);

    // Store and forward (Relay.cpp).
    void OnRelay(Session& session, const Frame& frame);
    bool AccountExists(uint32_t number);
    bool AddresseeOnline(uint32_t number);
    void OnEventReceived(Session& session, const Frame& frame);
    void QueueStoredMessage(Session& session, const StoredMessage& message);
    void Deliver(const StoredMessage& message);
    void PumpBacklog(Session& session);

    ServerConfig config_;
    UniqueFd listener_;
    std::unique_ptr<Storage> storage_;
    Storage& store_;
    HashPool hashes_;
    LoginThrottle throttle_;
    HeldCount connectionsFrom_;
    HeldCount hashesFrom_;
    WindowCount signupsFrom_;
    WindowCount relaysBy_;
    UniqueFd epoll_;
    UniqueFd stop_;
    // Connections beyond the descriptors we have are closed at once, and
    // counted for the log; the spare descriptor makes room to do that even
    // when the process ran out of them.
    size_t maxSessions_ = 0;
    size_t refusedFull_ = 0;
    UniqueFd spare_;
    uint16_t port_ = 0;
    int watchedNotifyFd_ = -1;
    int ticksSinceAlive_ = 0;
    bool stopping_ = false;
    bool listenerPaused_ = false;
    uint64_t nextSessionId_;
    std::unordered_map<uint64_t, std::unique_ptr<Session>> sessions_;
    std::unordered_map<uint32_t, uint64_t> online_;
    std::vector<uint64_t> closed_;
    // Logins and signups waiting for their address's password checks, in order.
    std::unordered_map<uint32_t, std::deque<uint64_t>> waitingTurn_;
    std::vector<int64_t> delivered_;  // acknowledged by their addressee: to delete
    MessageBatch batch_;              // accepted this round, stored at its end
    PresenceBatch presence_;          // logins and logouts of this round, stored at its end
    std::vector<uint64_t> toSend_;    // sessions with output for the end of the round
    uint64_t lastStoredTime_ = 0;
    // Accounts found in the store: none is ever deleted, so a number found
    // once stays valid. A number not found is looked up again each time (the
    // operator or another node may create it).
    std::unordered_set<uint32_t> knownAccounts_;
    Clock::time_point nextTick_;
};
