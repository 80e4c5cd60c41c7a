// nuvd at its descriptor limit: a connection it has no room for is closed at
// once (the client hears it and may come back), the clients it holds are
// served on, and the server neither dies nor spins.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestServer.h"
#include "codes.h"

namespace {
// nuvd run as its own process under a descriptor limit of `descriptors`.
class LimitedNuvd {
public:
    LimitedNuvd(const TempDirectory& dir, rlim_t descriptors) : log_(dir.File("nuvd.log"))
    {
        std::string db = dir.File("nuvd.db");
        pid_ = fork();
        if (pid_ == 0) {
            rlimit limit{descriptors, descriptors};
            setrlimit(RLIMIT_NOFILE, &limit);
            if (!freopen(log_.c_str(), "w", stderr))
                _exit(127);
            execl(NUVD_PROGRAM, NUVD_PROGRAM, "serve", "--listen", "127.0.0.1", "--port", "0", "--db", db.c_str(),
                  "--connections-per-address", "1000", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        for (int i = 0; i < 1000 && port_ == 0 && Running(); ++i) {
            std::smatch match;
            std::string text = Log();
            if (std::regex_search(text, match, listening))
                port_ = static_cast<uint16_t>(std::stoi(match[1]));
            else
                usleep(10000);
        }
    }
    ~LimitedNuvd()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    uint16_t Port() const { return port_; }
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    std::string Log() const
    {
        std::ostringstream text;
        text << std::ifstream(log_).rdbuf();
        return text.str();
    }
    // Processor time used so far, in clock ticks.
    long CpuTicks() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string skipped;
        for (int i = 3; i < 14; ++i)
            fields >> skipped;
        long user = 0, system = 0;
        fields >> user >> system;
        return user + system;
    }

private:
    std::string log_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

constexpr uint32_t kBuild = 153;
}  // namespace

TEST(DescriptorLimit, ConnectionsBeyondItAreRefusedAtOnceAndTheServerGoesOn)
{
    // Room for 16 clients beside the descriptors nuvd keeps for itself.
    constexpr rlim_t kDescriptors = 48;
    TempDirectory dir;
    StorageOptions storage;
    storage.database = dir.File("nuvd.db");
    uint32_t alice = MakeAccount(storage, "secret1");
    LimitedNuvd nuvd(dir, kDescriptors);
    ASSERT_NE(nuvd.Port(), 0) << nuvd.Log();
    auto first = std::make_unique<TestClient>(nuvd.Port());
    ASSERT_EQ(first->Login(alice, "secret1"), SERVER_LOGIN_OK);

    std::vector<std::unique_ptr<TestClient>> held;
    int refused = 0;
    for (rlim_t i = 0; i < kDescriptors && refused < 3; ++i) {
        auto client = std::make_unique<TestClient>(nuvd.Port());
        client->SendRecord(SERVER_VERSION, kBuild);
        if (std::optional<Message> answer = client->Receive()) {
            EXPECT_EQ(answer->type, SERVER_VERSION_OK);
            held.push_back(std::move(client));
            continue;
        }
        ++refused;
        // Closed, not left waiting unanswered in the listener's queue.
        ASSERT_TRUE(client->WaitForClose()) << "connection " << i << " hangs instead of being refused";
    }
    EXPECT_EQ(refused, 3) << "every connection fitted";
    EXPECT_LT(held.size(), kDescriptors);

    // Full, it still serves the clients it holds, and idles.
    long before = nuvd.CpuTicks();
    sleep(1);
    first->SendRecord(SERVER_ADDRESS_REQUEST, alice);
    std::optional<Message> answer = first->Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, SERVER_ADDRESS_INFO);
    EXPECT_LT(nuvd.CpuTicks() - before, sysconf(_SC_CLK_TCK) / 2) << "busy while full";

    // A client that leaves makes room for the next one.
    held.pop_back();
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        TestClient next(nuvd.Port());
        next.SendRecord(SERVER_VERSION, kBuild);
        std::optional<Message> reply = next.Receive();
        served = reply && reply->type == SERVER_VERSION_OK;
        if (!served)
            usleep(100000);  // the server has not seen the close yet
    }
    EXPECT_TRUE(served);
    EXPECT_TRUE(nuvd.Running());
    EXPECT_NE(nuvd.Log().find("refused"), std::string::npos) << "the log says why";
}
