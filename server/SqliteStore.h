// Storage in one SQLite file: the embedded default, for a network served by
// a single node, which is then the only one that can be alive.
#pragma once

#include <string>

#include "MailboxCounts.h"
#include "Sqlite.h"
#include "Storage.h"

class SqliteStore : public Storage {
public:
    explicit SqliteStore(const std::string& path);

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
    // Both in one transaction: one write of the pages they share.
    bool StoreRound(std::vector<StoredMessage>& messages, const std::vector<int64_t>& acknowledged) override;
    size_t CountMessages(uint32_t addressee) override;
    size_t CountMessagesFrom(uint32_t addressee, uint32_t sender) override;
    std::vector<StoredMessage> MessagesAfter(uint32_t addressee, int64_t afterId, size_t limit) override;
    void DeleteMessages(const std::vector<int64_t>& ids) override;

    void StartNode() override;
    void NodeAlive() override {}
    void StopNode() override;
    void SetOnline(uint32_t user, uint32_t address) override;
    void SetOffline(uint32_t user) override;
    void UpdatePresence(const std::vector<PresenceChange>& changes) override;
    uint32_t OnlineAddress(uint32_t user) override;

private:
    Account ReadAccount(SqliteStatement& stmt);
    int64_t InsertMessage(const StoredMessage& message);
    // Sets the id of each.
    void InsertMessages(std::vector<StoredMessage>& messages);
    // Returns (addressee, sender) of each message that was there.
    std::vector<std::pair<uint32_t, uint32_t>> RemoveMessages(const std::vector<int64_t>& ids);
    // Counted from the table the first time, then kept up to date.
    const MailboxCounts& Counted(uint32_t addressee);

    SqliteDatabase db_;
    SqliteStatement find_;
    SqliteStatement insert_;
    SqliteStatement exists_;
    SqliteStatement nextNumber_;
    SqliteStatement byEmail_;
    SqliteStatement byNames_;
    SqliteStatement all_;
    SqliteStatement getSetting_;
    SqliteStatement putSetting_;
    SqliteStatement storeMessage_;
    SqliteStatement storeMessages_;
    SqliteStatement countMailbox_;
    SqliteStatement isOperator_;
    SqliteStatement addOperator_;
    SqliteStatement removeOperator_;
    SqliteStatement messagesAfter_;
    SqliteStatement deleteMessages_;
    SqliteStatement setOnline_;
    SqliteStatement setOffline_;
    SqliteStatement onlineAddress_;
    MailboxCounts mailboxes_;
};
