/*
 * Implements the shared store on two connections: db_ carries every query and transaction, and
 * listener_ only receives NOTIFY signals. The constructor creates the schema under an advisory
 * lock, then starts listening. Accounts are numbered under a second lock and searched through
 * lower-cased key columns. Messages go in through nuvd_store_message, which locks per addressee
 * and signals the other nodes. Presence rows tie each online user to a node, and that node's
 * heartbeat in nodes decides whether the row still counts. TakeSignals turns other nodes'
 * notifications into NodeSignals for the event loop.
 */
#include "PostgresStore.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "Log.h"
#include "Wire.h"

namespace {
// Texts of the accounts are the client's single-byte texts, in no known
// encoding: they are kept as bytea, each with an ASCII-lower-cased key for
// searches, which match regardless of ASCII case only.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " number BIGINT PRIMARY KEY,"
    " password_hash BYTEA NOT NULL,"
    " email BYTEA NOT NULL, nickname BYTEA NOT NULL,"
    " first_name BYTEA NOT NULL, last_name BYTEA NOT NULL,"
    " email_key BYTEA NOT NULL, nickname_key BYTEA NOT NULL,"
    " first_name_key BYTEA NOT NULL, last_name_key BYTEA NOT NULL,"
    " profile BYTEA NOT NULL);"
    "CREATE INDEX IF NOT EXISTS accounts_email ON accounts(email_key);"
    "CREATE INDEX IF NOT EXISTS accounts_nickname ON accounts(nickname_key);"
    "CREATE INDEX IF NOT EXISTS accounts_last_name ON accounts(last_name_key);"
    "CREATE TABLE IF NOT EXISTS messages ("
    " id BIGSERIAL PRIMARY KEY,"
    " addressee BIGINT NOT NULL,"
    " sender BIGINT NOT NULL,"
    " type INTEGER NOT NULL,"
    " time BIGINT NOT NULL,"
    " payload BYTEA NOT NULL);"
    "CREATE INDEX IF NOT EXISTS messages_addressee ON messages(addressee, id);"
    "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
    // A table of its own, so that a database made before the flag needs no change.
    "CREATE TABLE IF NOT EXISTS operators (number BIGINT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS nodes (name TEXT PRIMARY KEY, seen TIMESTAMPTZ NOT NULL);"
    "CREATE TABLE IF NOT EXISTS presence ("
    " number BIGINT PRIMARY KEY,"
    " node TEXT NOT NULL,"
    " address BIGINT NOT NULL);"
    // One round trip per stored message. Messages to one addressee are
    // stored one at a time (the lock lasts until the commit), so their ids
    // commit in increasing order and a reader that walks forward from the
    // last id it queued never skips one. The signal goes out with the commit.
    "CREATE OR REPLACE FUNCTION nuvd_store_message(p_addressee BIGINT, p_sender BIGINT, p_type BIGINT,"
    " p_time BIGINT, p_payload BYTEA, p_node TEXT) RETURNS BIGINT AS $$"
    " DECLARE new_id BIGINT;"
    " BEGIN"
    "  PERFORM pg_advisory_xact_lock(28277, p_addressee::integer);"
    "  INSERT INTO messages (addressee, sender, type, time, payload)"
    "   VALUES (p_addressee, p_sender, p_type, p_time, p_payload) RETURNING id INTO new_id;"
    "  PERFORM pg_notify('nuvd', 'mail ' || p_addressee || ' ' || p_node);"
    "  RETURN new_id;"
    " END $$ LANGUAGE plpgsql;";

// Advisory lock keys. Nodes starting together create the schema one at a
// time; account numbers are handed out one at a time.
constexpr int64_t kSchemaLock = 0x6e757664'0001;
constexpr int64_t kNumberingLock = 0x6e757664'0002;
const char kChannel[] = "nuvd";

// The column order here is the order Accounts reads by index, 0 for number through 5 for
// last_name.
const char kAccountColumns[] = "SELECT number, password_hash, email, nickname, first_name, last_name FROM accounts ";

// Only A to Z change, so 'Bob' and 'BOB' both give 'bob'. Bytes outside ASCII are kept as they
// are.
std::string Key(const std::string& text)
{
    std::string key = text;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::string Query(const char* tail)
{
    return std::string(kAccountColumns) + tail;
}
// A PostgreSQL array of numbers as text, "{1,2,3}", for a $n::text::bigint[].
std::string NumberArray(const std::vector<int64_t>& numbers)
{
    std::string list = "{";
    for (int64_t number : numbers)
        list += std::to_string(number) + ",";
    // Drops the trailing comma unless the list is empty: {} for none, {5,9} for 5 and 9.
    if (list.size() > 1)
        list.pop_back();
    return list + "}";
}
}  // namespace

PostgresStore::PostgresStore(const std::string& conninfo, const std::string& node, int nodeTimeoutSeconds)
    : db_(conninfo), listener_(conninfo), node_(node), nodeTimeoutSeconds_(nodeTimeoutSeconds)
{
    {
        // The transaction-scoped advisory lock lasts until the commit. A second node waits here
        // and then finds every CREATE ... IF NOT EXISTS already done.
        PgTransaction transaction(db_);
        db_.Run("SELECT pg_advisory_xact_lock($1)", {kSchemaLock});
        db_.Execute(kSchema);
        transaction.Commit();
    }
    // Listening happens on the second connection, whose socket NotifyFd exposes, while db_ keeps
    // running queries.
    listener_.Execute("LISTEN nuvd");
}

std::vector<Account> PostgresStore::Accounts(const PgResult& rows)
{
    std::vector<Account> accounts;
    for (int row = 0; row < rows.Rows(); ++row) {
        Account account;
        account.number = static_cast<uint32_t>(rows.Int(row, 0));
        account.passwordHash = rows.Bytes(row, 1);
        account.email = rows.Bytes(row, 2);
        account.nickname = rows.Bytes(row, 3);
        account.firstName = rows.Bytes(row, 4);
        account.lastName = rows.Bytes(row, 5);
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::optional<Account> PostgresStore::Find(uint32_t number)
{
    std::vector<Account> found = Accounts(db_.Run(Query("WHERE number = $1").c_str(), {number}));
    if (found.empty())
        return std::nullopt;
    return found.front();
}

uint32_t PostgresStore::Create(const USER_INFO_STRUCT& profile, const std::string& passwordHash, uint32_t number)
{
    PgTransaction transaction(db_);
    // Serialises numbering across nodes until the commit, so two nodes never pick the same MAX +
    // 1.
    db_.Run("SELECT pg_advisory_xact_lock($1)", {kNumberingLock});
    if (number == 0) {
        PgResult highest = db_.Run("SELECT MAX(number) FROM accounts");
        // MAX over an empty table is NULL, read here as 0.
        int64_t top = highest.IsNull(0, 0) ? 0 : highest.Int(0, 0);
        // Returning here leaves the transaction uncommitted, so its destructor rolls back and
        // releases the lock. The 0 tells the caller that no number was given.
        if (top >= kLastUserNumber)
            return 0;
        // With top 0 the first account gets kFirstUserNumber. With top equal to kFirstUserNumber,
        // the next account gets one more.
        number = std::max<uint32_t>(kFirstUserNumber, static_cast<uint32_t>(top) + 1);
    } else if (db_.Run("SELECT 1 FROM accounts WHERE number = $1", {number}).Rows() > 0) {
        return 0;
    }

    // The stored profile never holds the password or a stale address.
    USER_INFO_STRUCT stored = profile;
    stored.userNumber = number;
    std::memset(stored.password, 0, sizeof stored.password);
    stored.address = 0;
    // The searchable texts come from the fixed-size profile fields. Each is stored raw and again
    // through Key for case-insensitive lookups.
    std::string email = FieldText(profile.email, sizeof profile.email);
    std::string nickname = FieldText(profile.nickname, sizeof profile.nickname);
    std::string firstName = FieldText(profile.firstName, sizeof profile.firstName);
    std::string lastName = FieldText(profile.lastName, sizeof profile.lastName);
    // The whole struct goes into the profile column as raw bytes, with the password cleared and
    // the address zeroed.
    db_.Run("INSERT INTO accounts (number, password_hash, email, nickname, first_name, last_name,"
            " email_key, nickname_key, first_name_key, last_name_key, profile)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
            {number, passwordHash, email, nickname, firstName, lastName, Key(email), Key(nickname), Key(firstName),
             Key(lastName), std::string(reinterpret_cast<const char*>(&stored), sizeof stored)});
    transaction.Commit();
    return number;
}

std::vector<Account> PostgresStore::Search(const SearchCriteria& criteria, size_t limit)
{
    // LIMIT takes a bigint parameter, so the size_t limit is converted once here.
    int64_t most = static_cast<int64_t>(limit);
    // Criteria are tried in order: an account number alone, else an email alone, else the three
    // name fields together. A number search returns at most one row and ignores limit.
    if (criteria.number != 0)
        return Accounts(db_.Run(Query("WHERE number = $1").c_str(), {criteria.number}));
    if (!criteria.email.empty())
        return Accounts(
            db_.Run(Query("WHERE email_key = $1 ORDER BY number LIMIT $2").c_str(), {Key(criteria.email), most}));
    // With no criterion at all, nothing is returned rather than every account.
    if (criteria.nickname.empty() && criteria.firstName.empty() && criteria.lastName.empty())
        return {};
    // An empty field matches any row through length(...) = 0. Nickname 'Bob' with empty first and
    // last names becomes ('bob', '', '') and matches every row whose nickname_key is 'bob'.
    return Accounts(
        db_.Run(Query("WHERE (length($1) = 0 OR nickname_key = $1) AND (length($2) = 0 OR first_name_key = $2)"
                      " AND (length($3) = 0 OR last_name_key = $3) ORDER BY number LIMIT $4")
                    .c_str(),
                {Key(criteria.nickname), Key(criteria.firstName), Key(criteria.lastName), most}));
}

std::vector<Account> PostgresStore::All()
{
    return Accounts(db_.Run(Query("ORDER BY number").c_str()));
}

bool PostgresStore::IsOperator(uint32_t number)
{
    return db_.Run("SELECT 1 FROM operators WHERE number = $1", {number}).Rows() > 0;
}

void PostgresStore::SetOperator(uint32_t number, bool isOperator)
{
    // ON CONFLICT makes granting an existing operator a no-op. Revoking an absent one deletes
    // nothing.
    if (isOperator)
        db_.Run("INSERT INTO operators (number) VALUES ($1) ON CONFLICT DO NOTHING", {number});
    else
        db_.Run("DELETE FROM operators WHERE number = $1", {number});
}

uint32_t PostgresStore::MinimumBuild()
{
    PgResult row = db_.Run("SELECT value FROM settings WHERE name = $1", {PgParam::Text("min_build")});
    // With no min_build row, the minimum is 0.
    return row.Rows() > 0 ? static_cast<uint32_t>(row.Int(0, 0)) : 0;
}

void PostgresStore::SetMinimumBuild(uint32_t build)
{
    // The first call inserts the row, and later calls overwrite its value.
    db_.Run("INSERT INTO settings (name, value) VALUES ($1, $2)"
            " ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value",
            {PgParam::Text("min_build"), build});
}

int64_t PostgresStore::StoreMessage(const StoredMessage& message)
{
    // The function does the lock, the insert and the notify in one round trip and returns the new
    // id. The explicit int64_t casts send type and time as bigint.
    return db_
        .Run("SELECT nuvd_store_message($1, $2, $3, $4, $5, $6)",
             {message.addressee, message.sender, static_cast<int64_t>(message.type), static_cast<int64_t>(message.time),
              message.payload, PgParam::Text(node_)})
        .Int(0, 0);
}

// In the order of their addressees, so that every node takes the
// addressees' locks in one order and two batches never wait for each other;
// each addressee's messages keep theirs.
void PostgresStore::StoreMessages(std::vector<StoredMessage>& messages)
{
    // Pointers are sorted instead of the messages, so ids are written back into the caller's
    // vector in its own order.
    std::vector<StoredMessage*> byAddressee;
    for (StoredMessage& message : messages)
        byAddressee.push_back(&message);
    // stable_sort keeps messages to one addressee in the caller's order, so their ids rise in that
    // order.
    std::stable_sort(byAddressee.begin(), byAddressee.end(),
                     [](const StoredMessage* a, const StoredMessage* b) { return a->addressee < b->addressee; });
    // One transaction: each addressee lock the function takes is held until this commit, and every
    // notification goes out with it.
    PgTransaction transaction(db_);
    for (StoredMessage* message : byAddressee)
        message->id = StoreMessage(*message);
    transaction.Commit();
}

size_t PostgresStore::CountMessages(uint32_t addressee)
{
    // COUNT returns bigint, an 8-byte binary value for Int.
    return static_cast<size_t>(db_.Run("SELECT COUNT(*) FROM messages WHERE addressee = $1", {addressee}).Int(0, 0));
}

size_t PostgresStore::CountMessagesFrom(uint32_t addressee, uint32_t sender)
{
    return static_cast<size_t>(
        db_.Run("SELECT COUNT(*) FROM messages WHERE addressee = $1 AND sender = $2", {addressee, sender}).Int(0, 0));
}

std::vector<StoredMessage> PostgresStore::MessagesAfter(uint32_t addressee, int64_t afterId, size_t limit)
{
    // Ordered by id, so the last id returned is the next afterId. Ids of one addressee commit in
    // increasing order through the function's lock.
    PgResult rows = db_.Run("SELECT id, addressee, sender, type, time, payload FROM messages"
                            " WHERE addressee = $1 AND id > $2 ORDER BY id LIMIT $3",
                            {addressee, afterId, static_cast<int64_t>(limit)});
    std::vector<StoredMessage> messages;
    for (int row = 0; row < rows.Rows(); ++row) {
        StoredMessage message;
        message.id = rows.Int(row, 0);
        message.addressee = static_cast<uint32_t>(rows.Int(row, 1));
        message.sender = static_cast<uint32_t>(rows.Int(row, 2));
        message.type = static_cast<uint16_t>(rows.Int(row, 3));
        message.time = static_cast<uint64_t>(rows.Int(row, 4));
        message.payload = rows.Bytes(row, 5);
        messages.push_back(std::move(message));
    }
    return messages;
}

void PostgresStore::DeleteMessages(const std::vector<int64_t>& ids)
{
    if (ids.empty())
        return;
    // Ids travel as one text array literal such as {4,7,9}, cast to bigint[] in SQL, so any number
    // of ids takes one statement. The last comma is overwritten by the closing brace.
    std::string list = "{";
    for (int64_t id : ids)
        list += std::to_string(id) + ",";
    list.back() = '}';
    db_.Run("DELETE FROM messages WHERE id = ANY($1::text::bigint[])", {PgParam::Text(list)});
}

void PostgresStore::StartNode()
{
    PgTransaction transaction(db_);
    // Whoever was on this node when its last run ended is not any more.
    db_.Run("DELETE FROM presence WHERE node = $1", {PgParam::Text(node_)});
    // Marks the node as seen now, inserting it on its first run.
    db_.Run("INSERT INTO nodes (name, seen) VALUES ($1, now()) ON CONFLICT (name) DO UPDATE SET seen = now()",
            {PgParam::Text(node_)});
    transaction.Commit();
}

void PostgresStore::NodeAlive()
{
    // Heartbeat: OnlineAddress trusts presence rows only while their node's seen is newer than
    // nodeTimeoutSeconds.
    db_.Run("INSERT INTO nodes (name, seen) VALUES ($1, now()) ON CONFLICT (name) DO UPDATE SET seen = now()",
            {PgParam::Text(node_)});
}

void PostgresStore::StopNode()
{
    // Presence rows and the node row are removed together, so no presence row is left pointing at
    // a node that is gone.
    PgTransaction transaction(db_);
    db_.Run("DELETE FROM presence WHERE node = $1", {PgParam::Text(node_)});
    db_.Run("DELETE FROM nodes WHERE name = $1", {PgParam::Text(node_)});
    transaction.Commit();
}

void PostgresStore::SetOnline(uint32_t user, uint32_t address)
{
    // A user holds one presence row, so logging in here moves it from whatever node held it.
    db_.Run("INSERT INTO presence (number, node, address) VALUES ($1, $2, $3)"
            " ON CONFLICT (number) DO UPDATE SET node = EXCLUDED.node, address = EXCLUDED.address",
            {user, PgParam::Text(node_), address});
}

void PostgresStore::SetOffline(uint32_t user)
{
    // Also matches on this node: if the user has since logged in on another node, that node's row
    // stays.
    db_.Run("DELETE FROM presence WHERE number = $1 AND node = $2", {user, PgParam::Text(node_)});
}

// Three statements for any number of users. The logins are written in
// ascending order of number, so two nodes writing at once lock shared rows in
// the same order; their signals go out with the commit.
void PostgresStore::UpdatePresence(const std::vector<PresenceChange>& changes)
{
    // users and addresses are filled in step, so unnest pairs each user with its own address.
    std::vector<int64_t> gone, users, addresses;
    for (const PresenceChange& change : changes) {
        if (change.online) {
            users.push_back(change.user);
            addresses.push_back(change.address);
        } else {
            gone.push_back(change.user);
        }
    }
    PgTransaction transaction(db_);
    // Only this node's rows are removed, as in SetOffline.
    if (!gone.empty())
        db_.Run("DELETE FROM presence WHERE node = $1 AND number = ANY($2::text::bigint[])",
                {PgParam::Text(node_), PgParam::Text(NumberArray(gone))});
    if (!users.empty()) {
        db_.Run("INSERT INTO presence (number, node, address)"
                " SELECT u, $1, a FROM unnest($2::text::bigint[], $3::text::bigint[]) AS t(u, a) ORDER BY u"
                " ON CONFLICT (number) DO UPDATE SET node = EXCLUDED.node, address = EXCLUDED.address",
                {PgParam::Text(node_), PgParam::Text(NumberArray(users)), PgParam::Text(NumberArray(addresses))});
        // Sends one notification per user, such as 'login 42 nodeA' for user 42 logging in on
        // nodeA. The other nodes read it in TakeSignals.
        db_.Run("SELECT pg_notify($1, 'login ' || u || ' ' || $2) FROM unnest($3::text::bigint[]) AS u",
                {PgParam::Text(kChannel), PgParam::Text(node_), PgParam::Text(NumberArray(users))});
    }
    transaction.Commit();
}

uint32_t PostgresStore::OnlineAddress(uint32_t user)
{
    // A row counts only while its node is alive. With a timeout of 30, a node last seen 40 seconds
    // ago hides its users, and 0 is returned as for no row.
    PgResult row = db_.Run("SELECT p.address FROM presence p JOIN nodes n ON n.name = p.node"
                           " WHERE p.number = $1 AND n.seen > now() - make_interval(secs => $2::float8)",
                           {user, nodeTimeoutSeconds_});
    return row.Rows() > 0 ? static_cast<uint32_t>(row.Int(0, 0)) : 0;
}

int PostgresStore::NotifyFd() const
{
    // The caller polls this socket. When it is readable, TakeSignals has input to consume.
    return PQsocket(listener_.Handle());
}

std::vector<NodeSignal> PostgresStore::TakeSignals()
{
    std::vector<NodeSignal> signals;
    PGconn* conn = listener_.Handle();
    // PQconsumeInput reads what arrived on the socket and fails when the connection is broken.
    if (PQstatus(conn) != CONNECTION_OK || !PQconsumeInput(conn)) {
        // Whatever was said while we did not listen is lost: look at everyone.
        LogLine("postgresql listener lost: %s", PQerrorMessage(conn));
        PQreset(conn);
        if (PQstatus(conn) != CONNECTION_OK)
            return signals;  // tried again on the next tick
        // A reset session listens to nothing until LISTEN is sent again.
        listener_.Execute("LISTEN nuvd");
        // A Resync stands for the notifications missed while disconnected, and its user is 0.
        signals.push_back(NodeSignal{NodeSignal::Kind::Resync, 0});
        return signals;
    }
    while (PGnotify* notice = PQnotifies(conn)) {
        std::istringstream words(notice->extra);
        std::string kind, node;
        uint32_t user = 0;
        // 'mail 42 nodeA' gives kind 'mail', user 42 and node 'nodeA'. Text that does not parse
        // leaves user at 0.
        words >> kind >> user >> node;
        PQfreemem(notice);
        // Skips this node's own signals and anything without a user. Unknown kinds are dropped as
        // well.
        if (node == node_ || user == 0)
            continue;
        if (kind == "mail")
            signals.push_back(NodeSignal{NodeSignal::Kind::MessageStored, user});
        else if (kind == "login")
            signals.push_back(NodeSignal{NodeSignal::Kind::SessionTaken, user});
    }
    return signals;
}
