// nuvd's command line: serve, and the few account chores an operator needs.
#include <signal.h>
#include <sys/resource.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "Log.h"
#include "PasswordHasher.h"
#include "Server.h"
#include "Storage.h"
#include "Wire.h"
#include "codes.h"

namespace {

// Printed after every UsageError message; its option names must stay in step with kServeOptions
// and the lists RunCommand passes to Parse.
const char kUsage[] = "usage:\n"
                      "  nuvd serve [--config FILE] [--listen ADDR] [--port N] [--db FILE] [--motd TEXT]\n"
                      "             [--idle-timeout SECONDS] [--login-timeout SECONDS]\n"
                      "             [--storage sqlite|postgresql] [--node NAME] [--node-timeout SECONDS]\n"
                      "             [--connections-per-address N] [--hashes-per-address N]\n"
                      "             [--signups-per-hour N] [--relays-per-minute N]\n"
                      "             [--mailbox-cap N] [--mailbox-cap-per-sender N]\n"
                      "  nuvd add-account --db FILE --password PW [--number N] [--nick NICK]\n"
                      "             [--email E] [--first F] [--last L]\n"
                      "  nuvd list-accounts --db FILE\n"
                      "  nuvd set-min-build --db FILE N\n"
                      "  nuvd set-operator --db FILE N yes|no\n"
                      "With --storage postgresql, --db is a PostgreSQL connection string, and\n"
                      "several nodes, each with a --node name of its own, may share the database.\n"
                      "Every command takes --config FILE: \"name = value\" lines named like the\n"
                      "options of serve; an option on the command line wins over the file.\n";

// The options of serve, which are also the settings of the configuration file.
const std::vector<std::string> kServeOptions = {"listen",
                                                "port",
                                                "db",
                                                "motd",
                                                "idle-timeout",
                                                "login-timeout",
                                                "storage",
                                                "node",
                                                "node-timeout",
                                                "connections-per-address",
                                                "hashes-per-address",
                                                "signups-per-hour",
                                                "relays-per-minute",
                                                "mailbox-cap",
                                                "mailbox-cap-per-sender"};

// Linear search over lists of at most fifteen names.
bool IsOneOf(const std::string& name, const std::vector<std::string>& names)
{
    for (const std::string& n : names) {
        if (n == name)
            return true;
    }
    return false;
}

// Errors in how the command was typed. main prints the usage text after them and exits with 2,
// while other exceptions exit with 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--name value" pairs plus the words that stand alone.
struct Arguments {
    // Keyed by the name without its leading dashes; a repeated option keeps the last value given.
    std::map<std::string, std::string> options;
    std::vector<std::string> words;

    std::string Get(const std::string& name, const std::string& fallback) const
    {
        auto found = options.find(name);
        return found == options.end() ? fallback : found->second;
    }
    // Throws UsageError instead of falling back, so a command that needs --db fails before it
    // opens any storage.
    std::string Require(const std::string& name) const
    {
        auto found = options.find(name);
        if (found == options.end())
            throw UsageError("missing --" + name);
        return found->second;
    }
};

// Reads argv from index 2 on, since argv[1] is the command word. Each word starting with "--"
// takes the next word as its value, whatever that word is, so "--nick --db" sets nick to "--db".
// Settings from --config FILE are merged afterwards without overwriting, which is how the command
// line wins over the file.
Arguments Parse(int argc, char** argv, const std::vector<std::string>& known)
{
    Arguments args;
    for (int i = 2; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            args.words.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        // --config is accepted by every command, beside the names the command passes in known.
        if (name != "config" && !IsOneOf(name, known))
            throw UsageError("unknown option " + word);
        if (i + 1 >= argc)
            throw UsageError(word + " needs a value");
        args.options[name] = argv[++i];
    }
    auto config = args.options.find("config");
    if (config != args.options.end()) {
        for (const auto& [name, value] : ReadConfigFile(config->second)) {
            // A name outside kServeOptions is an error for every command, even one that would have
            // ignored that setting.
            if (!IsOneOf(name, kServeOptions))
                throw ConfigError(config->second + ": unknown setting " + name);
            // One file serves every command; each takes the settings it knows.
            if (IsOneOf(name, known))
                args.options.emplace(name, value);
        }
    }
    return args;
}

// Accepts only decimal text within [low, high]. strtoull stops at the first non-digit, which *end
// catches, and sets errno on overflow. It also wraps a leading minus into a huge value, hence the
// explicit test of text[0]. For the port, "70000" fails as above 65535, and "-1" fails on the
// minus test.
uint32_t ParseNumber(const std::string& text, const char* what, uint32_t low, uint32_t high)
{
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || text[0] == '-' || value < low || value > high)
        throw UsageError(std::string("bad ") + what + ": " + text);
    return static_cast<uint32_t>(value);
}

// width counts the terminating zero, so a field of width 20 takes at most 19 characters. An
// embedded zero byte would cut the text short, so it is refused too.
void SetField(char* field, size_t width, const std::string& text, const char* what)
{
    if (text.size() >= width || text.find('\0') != std::string::npos)
        throw UsageError(std::string(what) + " is longer than " + std::to_string(width - 1) + " characters");
    SetFieldText(field, width, text);
}

// Printable names without spaces: a node's name travels inside its signals.
bool NodeNameValid(const std::string& name)
{
    // An empty name fails here, but StorageFrom calls this only for a non-empty --node.
    if (name.empty() || name.size() > 63)
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':')
            return false;
    }
    return true;
}

// --storage and --db, and for serve the node's name and timeout.
StorageOptions StorageFrom(const Arguments& args, bool needsDatabase)
{
    // needsDatabase makes --db mandatory for the account commands, while serve falls back to the
    // struct's default file. Only serve lists node and node-timeout among its known options, so
    // every other command gets an empty node and the 30-second timeout.
    StorageOptions storage;
    std::optional<StorageOptions::Engine> engine = EngineNamed(args.Get("storage", "sqlite"));
    if (!engine)
        throw UsageError("--storage is sqlite or postgresql");
    storage.engine = *engine;
    storage.database = needsDatabase ? args.Require("db") : args.Get("db", storage.database);
    // An absent --node leaves the name empty instead of the struct's default "nuvd".
    storage.node = args.Get("node", "");
    if (!storage.node.empty() && !NodeNameValid(storage.node))
        throw UsageError("--node takes up to 63 letters, digits and . - _ :");
    storage.nodeTimeoutSeconds = static_cast<int>(ParseNumber(args.Get("node-timeout", "30"), "node timeout", 1, 3600));
    return storage;
}

// Non-null only while Serve's Server object exists, so the stop handler has a server to reach.
Server* g_server = nullptr;

void OnStopSignal(int)
{
    if (g_server)
        g_server->RequestStop();
}

// Every client is a descriptor; thousands of them need the hard limit.
void RaiseFileLimit()
{
    // Lifts the soft limit to the hard one. A failure of setrlimit is silent, and the limit then
    // in force is logged whenever it can be read.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0)
        LogLine("descriptor limit %llu", static_cast<unsigned long long>(limit.rlim_cur));
}

int Serve(const Arguments& args)
{
    ServerConfig config;
    config.listenAddress = args.Get("listen", config.listenAddress);
    // The range starts at 0; the default is the protocol's PORT_SERVER.
    config.port = static_cast<uint16_t>(ParseNumber(args.Get("port", std::to_string(PORT_SERVER)), "port", 0, 65535));
    config.storage = StorageFrom(args, false);
    config.motd = args.Get("motd", "");
    // The +1 leaves room for the terminating zero within one packet's payload.
    if (config.motd.size() + 1 > PACKET_MAX_PAYLOAD)
        throw UsageError("--motd is longer than 2047 bytes");
    config.idleTimeoutSeconds =
        static_cast<int>(ParseNumber(args.Get("idle-timeout", "180"), "idle timeout", 1, 86400));
    config.loginTimeoutSeconds =
        static_cast<int>(ParseNumber(args.Get("login-timeout", "30"), "login timeout", 1, 86400));
    // Each limit defaults to the value ServerConfig already holds and must lie in 1 to 1000000, so
    // none can be turned off with 0.
    auto limit = [&](const char* name, int fallback, const char* what) {
        return static_cast<int>(ParseNumber(args.Get(name, std::to_string(fallback)), what, 1, 1000000));
    };
    config.connectionsPerAddress = limit("connections-per-address", config.connectionsPerAddress, "connection limit");
    config.hashesPerAddress = limit("hashes-per-address", config.hashesPerAddress, "password check limit");
    config.signupsPerAddressHour = limit("signups-per-hour", config.signupsPerAddressHour, "signup limit");
    config.relaysPerMinute = limit("relays-per-minute", config.relaysPerMinute, "relay limit");
    config.mailboxCap = limit("mailbox-cap", config.mailboxCap, "mailbox cap");
    config.mailboxCapPerSender = limit("mailbox-cap-per-sender", config.mailboxCapPerSender, "mailbox cap per sender");

    RaiseFileLimit();
    // With SIGPIPE ignored, a write to a socket the client has closed returns an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);
    Server server(config);
    // Set before the handlers are installed, so a SIGINT or SIGTERM caught by OnStopSignal finds
    // the server; one arriving earlier keeps its default action.
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    server.Run();
    // Cleared after Run returns and before server is destroyed, so a later signal does not reach a
    // destroyed object.
    g_server = nullptr;
    return 0;
}

int AddAccount(const Arguments& args)
{
    // Every input check runs before the password is hashed and the storage opened, so a bad option
    // changes nothing.
    std::string password = args.Require("password");
    if (password.size() < 4 || password.size() > 9 || password.find('\0') != std::string::npos)
        throw UsageError("the password must have 4 to 9 characters");
    uint32_t number = 0;
    // Without --number, 0 goes to Create, which takes the next free number; an explicit --number
    // must be 1 or more.
    if (args.options.count("number"))
        number = ParseNumber(args.Get("number", ""), "number", 1, kLastUserNumber);

    USER_INFO_STRUCT profile{};
    SetField(profile.nickname, sizeof profile.nickname, args.Get("nick", ""), "--nick");
    SetField(profile.email, sizeof profile.email, args.Get("email", ""), "--email");
    SetField(profile.firstName, sizeof profile.firstName, args.Get("first", ""), "--first");
    SetField(profile.lastName, sizeof profile.lastName, args.Get("last", ""), "--last");

    std::string hash = PasswordHasher::Hash(password);
    if (hash.empty())
        throw std::runtime_error("hashing the password failed");
    std::unique_ptr<Storage> store = OpenStorage(StorageFrom(args, true));
    uint32_t created = store->Create(profile, hash, number);
    // Create reports a taken number with 0.
    if (created == 0)
        throw std::runtime_error("user number " + std::to_string(number) + " is taken");
    // The new account's number is the only output: one line on stdout.
    std::printf("%u\n", created);
    return 0;
}

int ListAccounts(const Arguments& args)
{
    std::unique_ptr<Storage> store = OpenStorage(StorageFrom(args, true));
    // One tab-separated line per account: number, nickname, email, first and last name.
    for (const Account& account : store->All()) {
        std::printf("%u\t%s\t%s\t%s\t%s\n", account.number, account.nickname.c_str(), account.email.c_str(),
                    account.firstName.c_str(), account.lastName.c_str());
    }
    return 0;
}

int SetMinimumBuild(const Arguments& args)
{
    if (args.words.size() != 1)
        throw UsageError("set-min-build takes one build number");
    // Any 32-bit value, 0 included, is accepted as a build number.
    uint32_t build = ParseNumber(args.words[0], "build", 0, 0xFFFFFFFFu);
    OpenStorage(StorageFrom(args, true))->SetMinimumBuild(build);
    return 0;
}

int SetOperator(const Arguments& args)
{
    if (args.words.size() != 2 || (args.words[1] != "yes" && args.words[1] != "no"))
        throw UsageError("set-operator takes a user number and yes or no");
    uint32_t number = ParseNumber(args.words[0], "number", 1, kLastUserNumber);
    std::unique_ptr<Storage> store = OpenStorage(StorageFrom(args, true));
    // The account must exist before its flag is changed.
    if (!store->Find(number))
        throw std::runtime_error("there is no account " + std::to_string(number));
    store->SetOperator(number, args.words[1] == "yes");
    return 0;
}

// Each command gets its own list of known options, so an option meant for another command is
// refused as unknown.
int RunCommand(int argc, char** argv)
{
    if (argc < 2)
        throw UsageError("no command");
    std::string command = argv[1];
    if (command == "serve")
        return Serve(Parse(argc, argv, kServeOptions));
    if (command == "add-account")
        return AddAccount(Parse(argc, argv, {"db", "storage", "password", "number", "nick", "email", "first", "last"}));
    if (command == "list-accounts")
        return ListAccounts(Parse(argc, argv, {"db", "storage"}));
    if (command == "set-min-build")
        return SetMinimumBuild(Parse(argc, argv, {"db", "storage"}));
    if (command == "set-operator")
        return SetOperator(Parse(argc, argv, {"db", "storage"}));
    throw UsageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv)
{
    // The password hasher must start before any command runs, even one that never hashes.
    if (!PasswordHasher::Ready()) {
        std::fprintf(stderr, "nuvd: libsodium cannot start\n");
        return 1;
    }
    try {
        return RunCommand(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "nuvd: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nuvd: %s\n", error.what());
        return 1;
    }
}
