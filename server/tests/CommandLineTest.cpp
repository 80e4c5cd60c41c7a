// The nuvd program itself: account chores through its command line, and a
// clean exit when asked to stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "TestServer.h"

namespace {
struct Outcome {
    int status;
    std::string output;
};

Outcome RunNuvd(const std::string& arguments)
{
    std::string command = std::string(NUVD_PROGRAM) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome{-1, ""};
    if (!pipe)
        return outcome;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        outcome.output += buffer;
    int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}
}

TEST(CommandLine, AccountChores)
{
    TempDirectory dir;
    std::string db = "--db " + dir.File("nuvd.db");

    struct Case {
        std::string arguments;
        int status;
        std::string output;
    } cases[] = {
        {"add-account " + db + " --password secret1 --number 4242 --nick bob --email b@x.org --first Bo --last Lee",
         0, "4242\n"},
        {"add-account " + db + " --password secret2 --nick next", 0, "4243\n"},
        {"add-account " + db + " --password secret3 --number 4242", 1, ""},
        {"add-account " + db + " --password abc", 2, ""},
        {"add-account " + db + " --password abcdefghij", 2, ""},
        {"add-account " + db + " --password secret1 --number 1000000000", 2, ""},
        {"add-account " + db + " --password secret1 --nick twenty-one-characters", 2, ""},
        {"add-account " + db + " --password secret1 --colour red", 2, ""},
        {"list-accounts " + db, 0, "4242\tbob\tb@x.org\tBo\tLee\n4243\tnext\t\t\t\n"},
        {"set-min-build " + db + " 160", 0, ""},
        {"set-min-build " + db + " many", 2, ""},
        {"frobnicate", 2, ""},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunNuvd(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments;
        EXPECT_EQ(outcome.output, c.output) << c.arguments;
    }
    EXPECT_EQ(AccountStore(dir.File("nuvd.db")).MinimumBuild(), 160u);
}

TEST(CommandLine, ServeStopsCleanlyOnSignals)
{
    for (int signal : {SIGTERM, SIGINT}) {
        TempDirectory dir;
        std::string db = dir.File("nuvd.db");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            freopen("/dev/null", "w", stderr);
            execl(NUVD_PROGRAM, NUVD_PROGRAM, "serve", "--listen", "127.0.0.1", "--port", "0", "--db", db.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait until the database exists: the server has opened it and is serving.
        for (int i = 0; i < 500 && access(db.c_str(), F_OK) != 0; ++i)
            usleep(10000);
        usleep(100000);
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
    }
}
