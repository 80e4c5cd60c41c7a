/*
 * Keeps accounts, settings, operators, stored messages and presence in one SQLite database. The
 * constructor switches the file to WAL, creates any missing tables and prepares each statement
 * once. Methods reset their statement, bind, step, and reset again, so no statement is left
 * running. A round's acknowledged deletions and new messages are written together in one
 * transaction. mailboxes_ holds per-addressee, per-sender message counts in memory: Counted fills
 * it from the table on first use, and the write paths update it after their commit.
 */
#include "SqliteStore.h"

#include <algorithm>
#include <cstring>

#include "Wire.h"

namespace {
// NOCASE on the searched columns makes equality searches ignore ASCII case, and lets their indexes
// serve those searches. AUTOINCREMENT keeps message ids from ever being reused. The (addressee,
// id) index serves paging through a mailbox and counting it.
const char kSchema[] = "CREATE TABLE IF NOT EXISTS accounts ("
                       " number INTEGER PRIMARY KEY,"
                       " password_hash TEXT NOT NULL,"
                       " email TEXT NOT NULL COLLATE NOCASE,"
                       " nickname TEXT NOT NULL COLLATE NOCASE,"
                       " first_name TEXT NOT NULL COLLATE NOCASE,"
                       " last_name TEXT NOT NULL COLLATE NOCASE,"
                       " profile BLOB NOT NULL);"
                       "CREATE INDEX IF NOT EXISTS accounts_email ON accounts(email);"
                       "CREATE INDEX IF NOT EXISTS accounts_nickname ON accounts(nickname);"
                       "CREATE INDEX IF NOT EXISTS accounts_last_name ON accounts(last_name);"
                       "CREATE TABLE IF NOT EXISTS messages ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " addressee INTEGER NOT NULL,"
                       " sender INTEGER NOT NULL,"
                       " type INTEGER NOT NULL,"
                       " time INTEGER NOT NULL,"
                       " payload BLOB NOT NULL);"
                       "CREATE INDEX IF NOT EXISTS messages_addressee ON messages(addressee, id);"
                       "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                       // A table of its own, so that a database made before the flag needs no change.
                       "CREATE TABLE IF NOT EXISTS operators (number INTEGER PRIMARY KEY);"
                       // Who is logged in now; one node, so no node column.
                       "CREATE TABLE IF NOT EXISTS presence (number INTEGER PRIMARY KEY, address INTEGER NOT NULL);";

// Past this many mailboxes kept counted, all are counted again as needed:
// a bound on the memory they take.
constexpr size_t kMostKnownMailboxes = 1 << 20;

// "?first,?first+1,...": count numbered parameters of a statement.
std::string Parameters(int first, int count)
{
    // For example, Parameters(6, 5) gives "?6,?7,?8,?9,?10".
    std::string list;
    for (int number = first; number < first + count; ++number)
        list += (number > first ? ",?" : "?") + std::to_string(number);
    return list;
}

// Acknowledged messages are deleted this many to a statement: a round
// forgets hundreds, and each statement run has a cost of its own.
constexpr int kDeletesPerStatement = 64;

std::string DeleteMessagesSql()
{
    // RETURNING reports the addressee and sender of each row actually removed, so the mailbox
    // counts can be lowered by exactly those rows.
    return "DELETE FROM messages WHERE id IN (" + Parameters(1, kDeletesPerStatement) + ") RETURNING addressee, sender";
}

// New messages likewise, this many rows to a statement.
constexpr int kInsertsPerStatement = 64;
constexpr int kMessageColumns = 5;

std::string InsertMessagesSql()
{
    // Row r takes parameters r*5+1 through r*5+5, so row 1 uses ?6..?10 and the whole statement
    // uses 320.
    std::string sql = "INSERT INTO messages (addressee, sender, type, time, payload) VALUES ";
    for (int row = 0; row < kInsertsPerStatement; ++row)
        sql += (row ? ",(" : "(") + Parameters(row * kMessageColumns + 1, kMessageColumns) + ")";
    return sql;
}

const char kAccountColumns[] = "SELECT number, password_hash, email, nickname, first_name, last_name FROM accounts ";

// Returns the database so this call can sit in the initializer that prepares find_, letting the
// tables exist before statements naming them are prepared.
SqliteDatabase& Prepared(SqliteDatabase& db)
{
    // WAL keeps readers and the one writer apart; NORMAL sync survives a
    // crash of the process, which is what losing a relayed message needs.
    db.Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    db.Execute(kSchema);
    return db;
}

std::string Query(const char* tail)
{
    return std::string(kAccountColumns) + tail;
}
}  // namespace

// In byNames_, a criterion bound as an empty string drops out of the condition, so empty fields
// match every row.
SqliteStore::SqliteStore(const std::string& path)
    : db_(path),
      find_(Prepared(db_), Query("WHERE number = ?1").c_str()),
      insert_(db_, "INSERT INTO accounts (number, password_hash, email, nickname, first_name, last_name, profile)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
      exists_(db_, "SELECT 1 FROM accounts WHERE number = ?1"),
      nextNumber_(db_, "SELECT MAX(number) FROM accounts"),
      byEmail_(db_, Query("WHERE email = ?1 ORDER BY number LIMIT ?2").c_str()),
      byNames_(db_, Query("WHERE (?1 = '' OR nickname = ?1) AND (?2 = '' OR first_name = ?2)"
                          " AND (?3 = '' OR last_name = ?3) ORDER BY number LIMIT ?4")
                        .c_str()),
      all_(db_, Query("ORDER BY number").c_str()),
      getSetting_(db_, "SELECT value FROM settings WHERE name = ?1"),
      putSetting_(db_, "INSERT OR REPLACE INTO settings (name, value) VALUES (?1, ?2)"),
      storeMessage_(db_, "INSERT INTO messages (addressee, sender, type, time, payload) VALUES (?1, ?2, ?3, ?4, ?5)"),
      storeMessages_(db_, InsertMessagesSql().c_str()),
      countMailbox_(db_, "SELECT sender, COUNT(*) FROM messages WHERE addressee = ?1 GROUP BY sender"),
      isOperator_(db_, "SELECT 1 FROM operators WHERE number = ?1"),
      addOperator_(db_, "INSERT OR IGNORE INTO operators (number) VALUES (?1)"),
      removeOperator_(db_, "DELETE FROM operators WHERE number = ?1"),
      messagesAfter_(db_, "SELECT id, addressee, sender, type, time, payload FROM messages"
                          " WHERE addressee = ?1 AND id > ?2 ORDER BY id LIMIT ?3"),
      deleteMessages_(db_, DeleteMessagesSql().c_str()),
      setOnline_(db_, "INSERT OR REPLACE INTO presence (number, address) VALUES (?1, ?2)"),
      setOffline_(db_, "DELETE FROM presence WHERE number = ?1"),
      onlineAddress_(db_, "SELECT address FROM presence WHERE number = ?1")
{
}

// Columns are read by position in kAccountColumns. The profile blob is not among them.
Account SqliteStore::ReadAccount(SqliteStatement& stmt)
{
    Account account;
    account.number = static_cast<uint32_t>(stmt.Int(0));
    account.passwordHash = stmt.Text(1);
    account.email = stmt.Text(2);
    account.nickname = stmt.Text(3);
    account.firstName = stmt.Text(4);
    account.lastName = stmt.Text(5);
    return account;
}

// After a row is found, the statement is reset so it does not stay running and hold its read
// snapshot.
std::optional<Account> SqliteStore::Find(uint32_t number)
{
    find_.Reset().Bind(1, number);
    if (!find_.Step())
        return std::nullopt;
    Account account = ReadAccount(find_);
    find_.Reset();
    return account;
}

// The number check and the insert share one IMMEDIATE transaction, so no other writer can take the
// number between them. An early return of 0 leaves the transaction to roll back in its destructor.
uint32_t SqliteStore::Create(const USER_INFO_STRUCT& profile, const std::string& passwordHash, uint32_t number)
{
    SqliteTransaction transaction(db_);
    if (number == 0) {
        // MAX over an empty table yields NULL, which reads as 0. The number then becomes
        // kFirstUserNumber. With a highest number of 5000, the result is the larger of 5001 and
        // kFirstUserNumber.
        nextNumber_.Reset().Step();
        int64_t highest = nextNumber_.Int(0);
        nextNumber_.Reset();
        if (highest >= kLastUserNumber)
            return 0;
        number = std::max<uint32_t>(kFirstUserNumber, static_cast<uint32_t>(highest) + 1);
    } else {
        bool taken = exists_.Reset().Bind(1, number).Step();
        exists_.Reset();
        if (taken)
            return 0;
    }

    // The stored profile never holds the password or a stale address.
    USER_INFO_STRUCT stored = profile;
    // The search columns come from the caller's profile, while the blob is this cleaned copy.
    stored.userNumber = number;
    std::memset(stored.password, 0, sizeof stored.password);
    stored.address = 0;
    insert_.Reset()
        .Bind(1, number)
        .Bind(2, passwordHash)
        .Bind(3, FieldText(profile.email, sizeof profile.email))
        .Bind(4, FieldText(profile.nickname, sizeof profile.nickname))
        .Bind(5, FieldText(profile.firstName, sizeof profile.firstName))
        .Bind(6, FieldText(profile.lastName, sizeof profile.lastName))
        .BindBlob(7, &stored, sizeof stored)
        .Run();
    transaction.Commit();
    return number;
}

// Only one criterion kind is used, in this priority: number, then email, then names. With no
// criteria, nothing is searched. A number search ignores limit, because the primary key allows at
// most one row.
std::vector<Account> SqliteStore::Search(const SearchCriteria& criteria, size_t limit)
{
    SqliteStatement* stmt;
    if (criteria.number != 0) {
        stmt = &find_.Reset().Bind(1, criteria.number);
    } else if (!criteria.email.empty()) {
        stmt = &byEmail_.Reset().Bind(1, criteria.email).Bind(2, static_cast<int64_t>(limit));
    } else if (!criteria.nickname.empty() || !criteria.firstName.empty() || !criteria.lastName.empty()) {
        stmt = &byNames_.Reset()
                    .Bind(1, criteria.nickname)
                    .Bind(2, criteria.firstName)
                    .Bind(3, criteria.lastName)
                    .Bind(4, static_cast<int64_t>(limit));
    } else {
        return {};
    }
    std::vector<Account> hits;
    while (stmt->Step())
        hits.push_back(ReadAccount(*stmt));
    stmt->Reset();
    return hits;
}

// Reads every account in number order into memory.
std::vector<Account> SqliteStore::All()
{
    std::vector<Account> accounts;
    all_.Reset();
    while (all_.Step())
        accounts.push_back(ReadAccount(all_));
    all_.Reset();
    return accounts;
}

bool SqliteStore::IsOperator(uint32_t number)
{
    bool found = isOperator_.Reset().Bind(1, number).Step();
    isOperator_.Reset();
    return found;
}

// Adding an operator twice is ignored, and removing one that is absent changes nothing.
void SqliteStore::SetOperator(uint32_t number, bool isOperator)
{
    (isOperator ? addOperator_ : removeOperator_).Reset().Bind(1, number).Run();
}

// Returns 0 when the setting has never been stored.
uint32_t SqliteStore::MinimumBuild()
{
    getSetting_.Reset().Bind(1, std::string("min_build"));
    uint32_t build = getSetting_.Step() ? static_cast<uint32_t>(getSetting_.Int(0)) : 0;
    getSetting_.Reset();
    return build;
}

void SqliteStore::SetMinimumBuild(uint32_t build)
{
    putSetting_.Reset().Bind(1, std::string("min_build")).Bind(2, build).Run();
}

// The id comes from the connection's last insert, which belongs to this statement because only one
// thread uses the connection. Mailbox counts are left to the caller.
int64_t SqliteStore::InsertMessage(const StoredMessage& message)
{
    storeMessage_.Reset()
        .Bind(1, message.addressee)
        .Bind(2, message.sender)
        .Bind(3, message.type)
        .Bind(4, static_cast<int64_t>(message.time))
        .BindBlob(5, message.payload.data(), message.payload.size())
        .Run();
    return db_.LastInsertId();
}

// Full groups go in one statement each, the rest one by one. The rows of
// one statement get ids one above the other, in the order of its values:
// the table's ids only grow (AUTOINCREMENT) and nothing else writes
// within the transaction.
void SqliteStore::InsertMessages(std::vector<StoredMessage>& messages)
{
    // For example, 150 messages make two 64-row statements (first = 0 and 64), then 22 single
    // inserts starting at first = 128.
    size_t first = 0;
    for (; messages.size() - first >= kInsertsPerStatement; first += kInsertsPerStatement) {
        storeMessages_.Reset();
        for (int row = 0; row < kInsertsPerStatement; ++row) {
            const StoredMessage& message = messages[first + static_cast<size_t>(row)];
            int column = row * kMessageColumns;
            storeMessages_.Bind(column + 1, message.addressee)
                .Bind(column + 2, message.sender)
                .Bind(column + 3, message.type)
                .Bind(column + 4, static_cast<int64_t>(message.time))
                .BindBlob(column + 5, message.payload.data(), message.payload.size());
        }
        storeMessages_.Run();
        int64_t last = db_.LastInsertId();
        for (int row = 0; row < kInsertsPerStatement; ++row)
            messages[first + static_cast<size_t>(row)].id = last - (kInsertsPerStatement - 1 - row);
    }
    for (; first < messages.size(); ++first)
        messages[first].id = InsertMessage(messages[first]);
}

// Runs without a transaction of its own and adds the message to the mailbox counts afterwards.
int64_t SqliteStore::StoreMessage(const StoredMessage& message)
{
    int64_t id = InsertMessage(message);
    mailboxes_.Stored(message.addressee, message.sender);
    return id;
}

void SqliteStore::StoreMessages(std::vector<StoredMessage>& messages)
{
    StoreRound(messages, {});
}

// Deletions run before inserts, inside one transaction. Counts change only after the commit, so a
// throw rolls back the table and leaves the counts unchanged. Failures throw, so the result is
// always true.
bool SqliteStore::StoreRound(std::vector<StoredMessage>& messages, const std::vector<int64_t>& acknowledged)
{
    SqliteTransaction transaction(db_);
    std::vector<std::pair<uint32_t, uint32_t>> deleted = RemoveMessages(acknowledged);
    InsertMessages(messages);
    transaction.Commit();
    for (const auto& [addressee, sender] : deleted)
        mailboxes_.Deleted(addressee, sender);
    for (const StoredMessage& message : messages)
        mailboxes_.Stored(message.addressee, message.sender);
    return true;
}

// Returns the whole count holder, which the caller then queries by addressee. Once the bound on
// known mailboxes is reached, all of them are forgotten before this one is counted.
const MailboxCounts& SqliteStore::Counted(uint32_t addressee)
{
    if (mailboxes_.Known(addressee))
        return mailboxes_;
    if (mailboxes_.KnownMailboxes() >= kMostKnownMailboxes)
        mailboxes_.Forget();
    std::vector<std::pair<uint32_t, size_t>> bySender;
    countMailbox_.Reset().Bind(1, addressee);
    while (countMailbox_.Step())
        bySender.emplace_back(static_cast<uint32_t>(countMailbox_.Int(0)), static_cast<size_t>(countMailbox_.Int(1)));
    countMailbox_.Reset();
    mailboxes_.Learn(addressee, bySender);
    return mailboxes_;
}

size_t SqliteStore::CountMessages(uint32_t addressee)
{
    return Counted(addressee).Total(addressee);
}

size_t SqliteStore::CountMessagesFrom(uint32_t addressee, uint32_t sender)
{
    return Counted(addressee).From(addressee, sender);
}

// Pages through a mailbox in id order: afterId 0 starts at the beginning, and passing the last id
// returned fetches the next page.
std::vector<StoredMessage> SqliteStore::MessagesAfter(uint32_t addressee, int64_t afterId, size_t limit)
{
    messagesAfter_.Reset().Bind(1, addressee).Bind(2, afterId).Bind(3, static_cast<int64_t>(limit));
    std::vector<StoredMessage> messages;
    while (messagesAfter_.Step()) {
        StoredMessage message;
        message.id = messagesAfter_.Int(0);
        message.addressee = static_cast<uint32_t>(messagesAfter_.Int(1));
        message.sender = static_cast<uint32_t>(messagesAfter_.Int(2));
        message.type = static_cast<uint16_t>(messagesAfter_.Int(3));
        message.time = static_cast<uint64_t>(messagesAfter_.Int(4));
        message.payload = messagesAfter_.Blob(5);
        messages.push_back(std::move(message));
    }
    messagesAfter_.Reset();
    return messages;
}

// Only rows that were there count: an id deleted before changes nothing.
// The places of a last, shorter group stay NULL, which matches no row.
std::vector<std::pair<uint32_t, uint32_t>> SqliteStore::RemoveMessages(const std::vector<int64_t>& ids)
{
    std::vector<std::pair<uint32_t, uint32_t>> deleted;
    // For example, 70 ids make one statement with 64 bound and a second with 6, whose ?7..?64 stay
    // NULL.
    for (size_t first = 0; first < ids.size(); first += kDeletesPerStatement) {
        deleteMessages_.Reset();
        size_t count = std::min(ids.size() - first, static_cast<size_t>(kDeletesPerStatement));
        for (size_t k = 0; k < count; ++k)
            deleteMessages_.Bind(static_cast<int>(k + 1), ids[first + k]);
        while (deleteMessages_.Step())
            deleted.emplace_back(static_cast<uint32_t>(deleteMessages_.Int(0)),
                                 static_cast<uint32_t>(deleteMessages_.Int(1)));
        deleteMessages_.Reset();
    }
    return deleted;
}

void SqliteStore::DeleteMessages(const std::vector<int64_t>& ids)
{
    // An empty list returns before any transaction is opened.
    if (ids.empty())
        return;
    SqliteTransaction transaction(db_);
    std::vector<std::pair<uint32_t, uint32_t>> deleted = RemoveMessages(ids);
    transaction.Commit();
    for (const auto& [addressee, sender] : deleted)
        mailboxes_.Deleted(addressee, sender);
}

void SqliteStore::StartNode()
{
    // Whoever was online when the last run ended is not any more.
    db_.Execute("DELETE FROM presence");
}

void SqliteStore::StopNode()
{
    // Logins recorded by this node are removed when it stops.
    db_.Execute("DELETE FROM presence");
}

void SqliteStore::SetOnline(uint32_t user, uint32_t address)
{
    setOnline_.Reset().Bind(1, user).Bind(2, address).Run();
}

void SqliteStore::SetOffline(uint32_t user)
{
    setOffline_.Reset().Bind(1, user).Run();
}

// Changes apply in order within one transaction, so a later change for the same user overrides an
// earlier one.
void SqliteStore::UpdatePresence(const std::vector<PresenceChange>& changes)
{
    SqliteTransaction transaction(db_);
    for (const PresenceChange& change : changes) {
        if (change.online)
            SetOnline(change.user, change.address);
        else
            SetOffline(change.user);
    }
    transaction.Commit();
}

uint32_t SqliteStore::OnlineAddress(uint32_t user)
{
    onlineAddress_.Reset().Bind(1, user);
    // Returns 0 when the user has no presence row.
    uint32_t address = onlineAddress_.Step() ? static_cast<uint32_t>(onlineAddress_.Int(0)) : 0;
    onlineAddress_.Reset();
    return address;
}
