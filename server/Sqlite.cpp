/*
 * Wraps SQLite's C interface in owning objects that turn each failed call into a
 * std::runtime_error carrying SQLite's message. SqliteStatement keeps the raw connection handle of
 * the SqliteDatabase it was prepared on, so the database must outlive its statements. A statement
 * is reused by Reset, then Bind, then Step until it returns false. SqliteTransaction opens a write
 * transaction when constructed. Unless Commit succeeded, its destructor resets every statement
 * still running on the connection and then rolls back.
 */
#include "Sqlite.h"

#include <stdexcept>

namespace {
// A null handle means SQLite could not allocate a connection, so there is no error text to read
// from it.
[[noreturn]] void Fail(sqlite3* db, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path)
{
    // NOMUTEX skips SQLite's per-connection locking, which relies on one thread at a time using
    // the connection.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle. Its message is copied before
        // sqlite3_close frees it.
        std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + text);
    }
    // A lock held by another connection is retried for up to 5000 ms before a call fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(db_);
}

void SqliteDatabase::Execute(const char* sql)
{
    char* error = nullptr;
    // SQLite allocates the error text itself, so it is copied into a std::string and freed before
    // throwing.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : db_(db.Handle())
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        Fail(db_, "prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

// Clearing the bindings sets every parameter to NULL, so any parameter a run leaves unbound reads
// as NULL. RemoveMessages relies on this for its last, shorter group.
SqliteStatement& SqliteStatement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        Fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be destroyed before Step
    // runs.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, size_t size)
{
    if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(db_, "bind");
    return *this;
}

bool SqliteStatement::Step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // A statement that met a lock (SQLITE_BUSY) is still running and would
    // hold its read snapshot, and keep every later COMMIT of this
    // connection from ending, until it is reset.
    std::string text = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw std::runtime_error("step: " + text);
}

std::string SqliteStatement::Text(int column) const
{
    // The text pointer is fetched before the byte count so the length matches the converted text.
    // A NULL column gives an empty string.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : std::string();
}

std::string SqliteStatement::Blob(int column) const
{
    // A zero-length blob also comes back as a null pointer, so it reads as an empty string like
    // NULL does.
    const void* data = sqlite3_column_blob(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column)) : std::string();
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db)
{
    // IMMEDIATE takes the write lock at once, so a lock conflict fails here, after the busy
    // timeout, rather than at some later write.
    db_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    // done_ is set only after COMMIT succeeds, so a failed COMMIT still ends in a rollback here.
    if (done_)
        return;
    // A ROLLBACK beside a statement still running ends the writing but
    // keeps a read transaction open, on a snapshot that never moves on.
    sqlite3* db = db_.Handle();
    // Every prepared statement on the connection is visited, not only those used inside this
    // transaction.
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            sqlite3_reset(stmt);
    }
    // The result is ignored because a destructor must not throw.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit()
{
    db_.Execute("COMMIT");
    done_ = true;
}
