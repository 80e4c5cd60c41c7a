// A throwaway PostgreSQL cluster shared by one test program, started on
// first use by tools/pg-cluster.sh and stopped at exit; every test takes a
// fresh database in it.
#pragma once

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

// Storage of the given engine that nobody used yet: a file in `dir`, or a
// fresh PostgreSQL database. False when that engine is not available here.
bool FreshStorage(StorageOptions::Engine engine, const TempDirectory& dir, StorageOptions& storage);
