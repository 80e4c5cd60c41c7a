// Everything nuvd keeps on disk: accounts, messages waiting for their
// addressee, and server settings. One SQLite file, used from one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Sqlite.h"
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

// Numbers the client can show and type: at most nine digits.
constexpr uint32_t kFirstUserNumber = 1000;
constexpr uint32_t kLastUserNumber = 999999999;

class AccountStore {
public:
    explicit AccountStore(const std::string& path);

    std::optional<Account> Find(uint32_t number);
    // Creates an account from a validated record; `number` 0 takes the next
    // free one. Returns the account's number, 0 when the number is taken.
    uint32_t Create(const USER_INFO_STRUCT& profile, const std::string& passwordHash, uint32_t number);
    std::vector<Account> Search(const SearchCriteria& criteria, size_t limit);
    std::vector<Account> All();

    uint32_t MinimumBuild();
    void SetMinimumBuild(uint32_t build);

    int64_t StoreMessage(const StoredMessage& message);
    size_t CountMessages(uint32_t addressee);
    std::vector<StoredMessage> MessagesAfter(uint32_t addressee, int64_t afterId, size_t limit);
    void DeleteMessages(const std::vector<int64_t>& ids);

private:
    Account ReadAccount(SqliteStatement& stmt);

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
    SqliteStatement countMessages_;
    SqliteStatement messagesAfter_;
    SqliteStatement deleteMessage_;
};
