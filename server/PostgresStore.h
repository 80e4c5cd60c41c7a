// Storage in a PostgreSQL database that several nuvd nodes share. Besides
// the tables, the nodes talk through PostgreSQL's LISTEN/NOTIFY on one
// channel: "mail USER NODE" when NODE stored a message for USER, "login
// USER NODE" when USER logged in on NODE. A second connection listens.
#pragma once

#include <string>

#include "Postgres.h"
#include "Storage.h"

class PostgresStore : public Storage {
public:
    PostgresStore(const std::string& conninfo, const std::string& node, int nodeTimeoutSeconds);

    std::optional<Account> Find(uint32_t number) override;
    uint32_t Create(const USER_INFO_STRUCT& profile, const std::string& passwordHash, uint32_t number) override;
    std::vector<Account> Search(const SearchCriteria& criteria, size_t limit) override;
    std::vector<Account> All() override;

    bool IsOperator(uint32_t number) override;
    void SetOperator(uint32_t number, bool isOperator) override;

    uint32_t MinimumBuild() override;
    void SetMinimumBuild(uint32_t build) override;

    int64_t StoreMessage(const StoredMessage& message) override;
    void StoreMessages(std::vector<StoredMessage>& messages) override;
    size_t CountMessages(uint32_t addressee) override;
    size_t CountMessagesFrom(uint32_t addressee, uint32_t sender) override;
    std::vector<StoredMessage> MessagesAfter(uint32_t addressee, int64_t afterId, size_t limit) override;
    void DeleteMessages(const std::vector<int64_t>& ids) override;

    void StartNode() override;
    void NodeAlive() override;
    void StopNode() override;
    void SetOnline(uint32_t user, uint32_t address) override;
    void SetOffline(uint32_t user) override;
    void UpdatePresence(const std::vector<PresenceChange>& changes) override;
    uint32_t OnlineAddress(uint32_t user) override;

    bool Shared() const override { return true; }
    int NotifyFd() const override;
    std::vector<NodeSignal> TakeSignals() override;

private:
    std::vector<Account> Accounts(const PgResult& rows);

    PgConnection db_;
    PgConnection listener_;
    std::string node_;
    int nodeTimeoutSeconds_;
};
