/*
 * Starts the shared PostgreSQL test cluster at most once per test program and hands out a new
 * database in it to each caller. Get runs the cluster script with "start" and a new temporary
 * directory, and reads the connection string the script prints; g_tried and g_cluster keep the
 * outcome, including "not available", for every later call. The cluster object lives in g_cluster
 * until static destruction at exit, when its destructor runs the script with "stop". FreshStorage
 * picks an SQLite file for the SQLite engine and calls Get and FreshDatabase only for PostgreSQL.
 */
#include "TestPostgres.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "Postgres.h"

namespace {
std::unique_ptr<TestPostgres> g_cluster;
bool g_tried = false;
}  // namespace

TestPostgres* TestPostgres::Get()
{
    // g_tried is set before the attempt, so a start that threw or found no server programs is not
    // tried again; later calls return null.
    if (g_tried)
        return g_cluster.get();
    g_tried = true;
    char pattern[] = "/tmp/nuvd-pg-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    std::string dir = pattern;
    std::string command = std::string(PG_CLUSTER_SCRIPT) + " start " + dir;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string conninfo;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        conninfo += buffer;
    int status = pclose(pipe);
    // The script's output ends in a newline, which would otherwise become part of the connection
    // string.
    while (!conninfo.empty() && conninfo.back() == '\n')
        conninfo.pop_back();
    // Exit status 3 from the script means the server programs are missing: the empty directory is
    // removed and the caller skips or fails the test.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        rmdir(dir.c_str());
        return nullptr;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the PostgreSQL test cluster did not start");
    g_cluster.reset(new TestPostgres(dir, conninfo));
    return g_cluster.get();
}

TestPostgres::~TestPostgres()
{
    std::string command = std::string(PG_CLUSTER_SCRIPT) + " stop " + dir_;
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not stop the PostgreSQL test cluster in %s\n", dir_.c_str());
}

std::string TestPostgres::FreshDatabase()
{
    // The first call in process 1234 makes nuvd_test_1234_1, the next one nuvd_test_1234_2.
    std::string name = "nuvd_test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    PgConnection admin(conninfo_);
    admin.Execute(("CREATE DATABASE " + name).c_str());
    return conninfo_ + " dbname=" + name;
}

bool FreshStorage(StorageOptions::Engine engine, const TempDirectory& dir, StorageOptions& storage)
{
    storage.engine = engine;
    if (engine == StorageOptions::Engine::Sqlite) {
        storage.database = dir.File("nuvd.db");
        return true;
    }
    TestPostgres* postgres = TestPostgres::Get();
    if (!postgres)
        return false;
    storage.database = postgres->FreshDatabase();
    return true;
}
