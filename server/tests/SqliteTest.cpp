// The SQLite owners: a statement or a transaction that fails leaves the
// connection as it found it, with no transaction open and no old snapshot
// kept, so the next transaction commits and sees what others wrote.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "Sqlite.h"
#include "TestServer.h"

namespace {
class SqliteTest : public ::testing::Test {
public:
    SqliteTest() : db(dir.File("test.db")), other(dir.File("test.db"))
    {
        db.Execute("PRAGMA journal_mode=WAL; CREATE TABLE t (x INTEGER)");
        // A lock is met at once instead of after the usual wait.
        sqlite3_busy_timeout(db.Handle(), 0);
    }

    int64_t Rows()
    {
        SqliteStatement count(db, "SELECT COUNT(*) FROM t");
        count.Step();
        return count.Int(0);
    }

    TempDirectory dir;
    SqliteDatabase db;
    SqliteDatabase other;
};
}  // namespace

TEST_F(SqliteTest, AFailureLeavesNoTransactionOpen)
{
    struct Case {
        const char* what;
        // Leaves one of `db`'s statements running, or not, before a transaction.
        std::function<std::unique_ptr<SqliteStatement>(SqliteTest&)> before;
        bool transactionFails;  // its work throws before the commit
    } cases[] = {
        {"a write that met a lock",
         [](SqliteTest& t) {
             auto insert = std::make_unique<SqliteStatement>(t.db, "INSERT INTO t VALUES (1)");
             t.other.Execute("BEGIN IMMEDIATE");
             EXPECT_THROW(insert->Run(), std::runtime_error);
             t.other.Execute("COMMIT");
             return insert;
         },
         false},
        {"a read with a row still to take",
         [](SqliteTest& t) {
             t.other.Execute("INSERT INTO t VALUES (1)");
             auto read = std::make_unique<SqliteStatement>(t.db, "SELECT x FROM t");
             EXPECT_TRUE(read->Step());
             return read;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.Execute("DELETE FROM t");
        std::unique_ptr<SqliteStatement> kept = c.before(*this);
        int64_t rows = Rows();
        try {
            SqliteTransaction transaction(db);
            db.Execute("INSERT INTO t VALUES (2)");
            if (c.transactionFails)
                throw std::runtime_error("the work failed");
            transaction.Commit();
            ++rows;
        } catch (const std::exception& error) {
            EXPECT_TRUE(c.transactionFails) << error.what();
        }
        EXPECT_EQ(sqlite3_txn_state(db.Handle(), nullptr), SQLITE_TXN_NONE);
        other.Execute("INSERT INTO t VALUES (3)");
        EXPECT_EQ(Rows(), rows + 1) << "what another connection wrote since";
    }
}
