// The nuvd program itself: account chores through its command line, and a
// clean exit when asked to stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SqliteStore.h"
#include "TestServer.h"

namespace {
struct Outcome {
    int status;
    std::string output;
};

// Runs the program through the shell with `errors` appended as a redirection, so stderr is thrown
// away by default and only stdout is collected.
Outcome RunNuvd(const std::string& arguments, const char* errors = "2>/dev/null")
{
    std::string command = std::string(NUVD_PROGRAM) + " " + arguments + " " + errors;
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome{-1, ""};
    if (!pipe)
        return outcome;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        outcome.output += buffer;
    int raw = pclose(pipe);
    // A failed popen or a child ended by a signal both report -1, which no expected status uses.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// One run of nuvd, in order, and its exit status and output.
struct Command {
    std::string arguments;
    int status;
    std::string output;
};

// The runs go in order against the same files, so each sees what earlier ones stored; a mismatch
// is recorded and the rest still run.
void ExpectOutcomes(const std::vector<Command>& commands)
{
    for (const Command& c : commands) {
        Outcome outcome = RunNuvd(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments;
        EXPECT_EQ(outcome.output, c.output) << c.arguments;
    }
}
}  // namespace

TEST(CommandLine, AccountChores)
{
    TempDirectory dir;
    std::string db = "--db " + dir.File("nuvd.db");

    // Exit 2 marks rejected arguments (password length, number or nickname out of range, unknown
    // option or storage), and 1 marks a failure after parsing, such as a number already taken or
    // an account that does not exist. The account with no --number is given 4243 here, after 4242.
    ExpectOutcomes({
        {"add-account " + db + " --password secret1 --number 4242 --nick bob --email b@x.org --first Bo --last Lee", 0,
         "4242\n"},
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
        {"set-operator " + db + " 4243 yes", 0, ""},
        {"set-operator " + db + " 4242 yes", 0, ""},
        {"set-operator " + db + " 4242 no", 0, ""},
        {"set-operator " + db + " 4242 maybe", 2, ""},
        {"set-operator " + db + " 4242", 2, ""},
        {"set-operator " + db + " 999 yes", 1, ""},
        {"serve --mailbox-cap 0 " + db, 2, ""},
        {"serve --relays-per-minute many " + db, 2, ""},
        {"frobnicate", 2, ""},
        {"serve --storage mysql " + db, 2, ""},
        {"serve --storage postgresql --node 'two words' " + db, 2, ""},
        {"list-accounts --storage postgresql --db 'host=" + dir.File("no-such-socket") + "'", 1, ""},
    });
    // The store is opened directly afterwards: 4242 was made an operator and then unmade, so only
    // 4243 remains one.
    EXPECT_EQ(SqliteStore(dir.File("nuvd.db")).MinimumBuild(), 160u);
    EXPECT_TRUE(SqliteStore(dir.File("nuvd.db")).IsOperator(4243));
    EXPECT_FALSE(SqliteStore(dir.File("nuvd.db")).IsOperator(4242));
}

TEST(CommandLine, ConfigFileGivesSettingsAndTheCommandLineWins)
{
    TempDirectory dir;
    // Serve settings such as motd and port are skipped by the account chores, so the file's db is
    // what they use.
    std::ofstream(dir.File("nuvd.conf")) << "# the server's own settings, skipped by the account chores\n"
                                         << "motd = Welcome\nport = 2650\ndb = " << dir.File("file.db") << "\n";
    std::ofstream(dir.File("typo.conf")) << "prot = 2650\n";
    std::ofstream(dir.File("badport.conf")) << "port = many\n";
    std::ofstream(dir.File("twice.conf")) << "port = 1\nport = 2\n";
    std::string config = "--config " + dir.File("nuvd.conf");

    // A --db on the command line overrides the file's db, so line.db lists nothing. An unknown
    // name, a name given twice or a missing file fails with 1, a bad port for serve is a usage
    // error, and --config with no value is too.
    ExpectOutcomes({
        {"add-account " + config + " --password secret1 --number 7", 0, "7\n"},
        {"list-accounts " + config, 0, "7\t\t\t\t\n"},
        {"list-accounts " + config + " --db " + dir.File("line.db"), 0, ""},
        {"list-accounts --config " + dir.File("typo.conf") + " --db " + dir.File("line.db"), 1, ""},
        {"list-accounts --config " + dir.File("twice.conf") + " --db " + dir.File("line.db"), 1, ""},
        {"list-accounts --config " + dir.File("absent.conf") + " --db " + dir.File("line.db"), 1, ""},
        {"serve --config " + dir.File("badport.conf"), 2, ""},
        {"list-accounts --config", 2, ""},
    });
}

// The shipped sample documents every option of serve, each as a setting or
// a commented "# name = default" line that nuvd takes once uncommented.
TEST(CommandLine, SampleConfigDocumentsEveryServeOption)
{
    std::set<std::string> options;
    // Running with no arguments prints the usage; 2>&1 merges it into the output read here.
    std::istringstream usage(RunNuvd("", "2>&1").output);
    bool inServe = false;
    std::regex option("--([a-z-]+)");
    for (std::string line; std::getline(usage, line);) {
        // Each usage line naming "nuvd " starts a command's section, and only options inside the
        // "nuvd serve" section are collected.
        if (line.find("nuvd ") != std::string::npos)
            inServe = line.find("nuvd serve") != std::string::npos;
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; inServe && it != end; ++it)
            options.insert((*it)[1]);
    }
    // --config names the file itself, so it is not expected as a setting inside it.
    options.erase("config");
    ASSERT_FALSE(options.empty());

    std::ifstream sample(NUVD_SAMPLE_CONFIG);
    ASSERT_TRUE(sample) << NUVD_SAMPLE_CONFIG;
    TempDirectory dir;
    std::ofstream uncommented(dir.File("nuvd.conf"));
    std::set<std::string> documented;
    // An optional "# " prefix is skipped; group 1 is the setting as written, group 2 its name. For
    // "# port = 2650", group 1 is "port = 2650" and group 2 is "port".
    std::regex setting("(?:#\\s?)?(([a-z-]+) =.*)");
    for (std::string line; std::getline(sample, line);) {
        std::smatch match;
        if (std::regex_match(line, match, setting)) {
            documented.insert(match[2]);
            uncommented << match[1] << "\n";
        }
    }
    uncommented.close();
    EXPECT_EQ(documented, options);
    // Exit 0 shows that nuvd accepts every uncommented setting: each name is known and none
    // appears twice.
    Outcome outcome = RunNuvd("list-accounts --config " + dir.File("nuvd.conf") + " --db " + dir.File("x.db"));
    EXPECT_EQ(outcome.status, 0);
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
            // Port 0 lets the system pick a free port, so runs never collide; _exit(127) is
            // reached only if execl fails.
            execl(NUVD_PROGRAM, NUVD_PROGRAM, "serve", "--listen", "127.0.0.1", "--port", "0", "--db", db.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait until the database exists: the server has opened it and is serving.
        for (int i = 0; i < 500 && access(db.c_str(), F_OK) != 0; ++i)
            usleep(10000);
        // Up to 500 waits of 10 ms (5 s) for the database, then 100 ms more before the signal is
        // sent.
        usleep(100000);
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        // WIFEXITED fails if the signal killed the process; a normal exit with status 0 is the
        // clean stop.
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
    }
}
