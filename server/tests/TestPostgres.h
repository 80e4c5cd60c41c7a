// A throwaway PostgreSQL cluster shared by one test program, started on
// first use by tools/pg-cluster.sh and stopped at exit; every test takes a
// fresh database in it.
#pragma once

#include <cstdlib>
#include <string>

#include "Storage.h"
#include "TestServer.h"

class TestPostgres {
public:
    // Nothing when the PostgreSQL server programs are not installed; throws
    // when they are and the cluster does not start.
    static TestPostgres* Get();
    ~TestPostgres();

    // The connection string of a new, empty database.
    std::string FreshDatabase();

private:
    TestPostgres(const std::string& dir, const std::string& conninfo) : dir_(dir), conninfo_(conninfo) {}

    std::string dir_;
    std::string conninfo_;
    int databases_ = 0;
};

constexpr char kNoPostgres[] = "PostgreSQL server programs not installed (Debian package postgresql)";

// Under CI (CI=true) tools/deps.sh has installed PostgreSQL: a machine
// without it is broken, and skipped tests would make its run look green.
inline bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Ends the test where PostgreSQL is missing: skipped here, failed under CI.
#define NUV_WITHOUT_POSTGRES()                                                                                         \
    do {                                                                                                               \
        if (UnderCi())                                                                                                 \
            FAIL() << kNoPostgres;                                                                                     \
        else                                                                                                           \
            GTEST_SKIP() << kNoPostgres;                                                                               \
    } while (0)

// Storage of the given engine that nobody used yet: a file in `dir`, or a
// fresh PostgreSQL database. False when that engine is not available here.
bool FreshStorage(StorageOptions::Engine engine, const TempDirectory& dir, StorageOptions& storage);
