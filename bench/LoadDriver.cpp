// Load driver for nuvd: many concurrent clients on loopback log in, stay
// connected and relay messages to each other. The same connects and round
// trips against echo_baseline give the figures nuvd is compared with. With
// a second node on the same storage, the same clients then run once more,
// split over both nodes, so one node and two are measured side by side.
//
// Clients connect from several loopback addresses (127.0.0.2, .3, ...), one
// per 20,000 clients, since one source address runs out of ephemeral ports.
// With --db the accounts are written straight into nuvd's store with a
// password hash of the least cost the library allows: logging in tens of
// thousands of clients through the real cost (about 20 ms of hashing each)
// would measure the hash, not the server. A few signups still go through
// the server's own registration, which hashes at full cost.
#include <sodium.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchRow.h"
#include "Postgres.h"
#include "Storage.h"
#include "UniqueFd.h"
#include "Wire.h"
#include "codes.h"
#include "records.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int clients = 5000;
    int messages = 5;                    // relayed by each client in each round
    int rounds = 5;                      // of messages, nuvd's and the baseline's in turn
    int signupConnections = 32;          // parallel registration sessions
    int signups = 32;                    // through the server, when the accounts are seeded
    std::optional<StorageOptions> seed;  // --db: the store to write the accounts into
    uint16_t port = 0;
    int pid = 0;
    uint16_t baselinePort = 0;
    int baselinePid = 0;
    uint16_t secondPort = 0;
    int secondPid = 0;
};

// Where clients connect, one after the other in turn, and the processes
// whose memory counts.
struct Target {
    std::vector<uint16_t> ports;
    std::vector<int> pids;
};

const char kPassword[] = "benchpw1";
const char kText[] = "load test message from the bench driver";

long RssKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

long RssKiB(const std::vector<int>& pids)
{
    long total = 0;
    for (int pid : pids)
        total += RssKiB(pid);
    return total;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

constexpr int kClientsPerSource = 20000;  // well inside the ephemeral port range

// The loopback address client `i` connects from, in network byte order:
// one of `sources` addresses from 127.0.0.2 + `firstSource` on.
uint32_t SourceAddress(size_t i, size_t sources, size_t firstSource)
{
    return htonl(INADDR_LOOPBACK + 1 + static_cast<uint32_t>(firstSource + i % sources));
}

struct Peer {
    UniqueFd fd;
    FrameReader input;
    std::string output;
    bool connected = false;
    bool watchingOutput = false;
    uint32_t number = 0;
};

// A set of client connections on one epoll; handlers react to frames.
class Crowd {
public:
    using FrameHandler = std::function<void(size_t, const Frame&)>;
    using ConnectHandler = std::function<void(size_t)>;

    Crowd(const std::vector<uint16_t>& ports, size_t sources = 1, size_t firstSource = 0)
        : ports_(ports), sources_(sources), firstSource_(firstSource), epoll_(epoll_create1(0))
    {
    }

    size_t Size() const { return peers_.size(); }
    Peer& At(size_t i) { return peers_[i]; }

    void Open(size_t count)
    {
        size_t first = peers_.size();
        peers_.resize(first + count);
        for (size_t i = first; i < peers_.size(); ++i)
            waiting_.push_back(i);
    }

    void Send(size_t i, uint16_t type, const void* payload, size_t length)
    {
        AppendFrame(peers_[i].output, type, payload, length);
        Flush(i);
    }

    // Goes out with whatever else the frames of the same read queue.
    void Queue(size_t i, uint16_t type, const void* payload, size_t length)
    {
        AppendFrame(peers_[i].output, type, payload, length);
    }

    // Connects waiting peers (a bounded number at a time) and runs handlers
    // until `done` says so. False when it gave up waiting.
    bool Run(const ConnectHandler& onConnect, const FrameHandler& onFrame, const std::function<bool()>& done,
             size_t maxConnecting, int stallSeconds = 60)
    {
        epoll_event ready[512];
        Clock::time_point lastProgress = Clock::now();
        while (!done()) {
            while (connecting_ < maxConnecting && !waiting_.empty()) {
                StartConnect(waiting_.front());
                waiting_.erase(waiting_.begin());
            }
            int count = epoll_wait(epoll_.Get(), ready, 512, 200);
            if (count > 0)
                lastProgress = Clock::now();
            else if (Clock::now() - lastProgress > std::chrono::seconds(stallSeconds))
                return false;
            for (int k = 0; k < count; ++k) {
                size_t i = ready[k].data.u64;
                Peer& peer = peers_[i];
                if (!peer.connected && (ready[k].events & EPOLLOUT)) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    getsockopt(peer.fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
                    if (error != 0)
                        throw std::runtime_error(std::string("connect: ") + std::strerror(error));
                    peer.connected = true;
                    --connecting_;
                    Watch(i, EPOLL_CTL_MOD);
                    onConnect(i);
                }
                if (ready[k].events & EPOLLOUT)
                    Flush(i);
                if (ready[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    Read(i, onFrame);
            }
        }
        return true;
    }

    // Connections the server has ended meanwhile, without reading them.
    size_t CountEnded()
    {
        size_t ended = 0;
        for (Peer& peer : peers_) {
            char byte;
            if (!peer.fd.Valid() || recv(peer.fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                ++ended;
        }
        return ended;
    }

private:
    void StartConnect(size_t i)
    {
        Peer& peer = peers_[i];
        peer.fd = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        if (!peer.fd.Valid())
            throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
        int on = 1;
        setsockopt(peer.fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The port is chosen at connect, per destination, not at bind.
        setsockopt(peer.fd.Get(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = SourceAddress(i, sources_, firstSource_);
        if (bind(peer.fd.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(ports_[i % ports_.size()]);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(peer.fd.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 && errno != EINPROGRESS)
            throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
        ++connecting_;
        Watch(i, EPOLL_CTL_ADD);
    }

    void Watch(size_t i, int operation)
    {
        Peer& peer = peers_[i];
        peer.watchingOutput = !peer.connected || !peer.output.empty();
        epoll_event event{};
        event.events = EPOLLIN | (peer.watchingOutput ? uint32_t(EPOLLOUT) : 0u);
        event.data.u64 = i;
        epoll_ctl(epoll_.Get(), operation, peer.fd.Get(), &event);
    }

    void Flush(size_t i)
    {
        Peer& peer = peers_[i];
        if (!peer.connected)
            return;
        while (!peer.output.empty()) {
            ssize_t n = send(peer.fd.Get(), peer.output.data(), peer.output.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            peer.output.erase(0, static_cast<size_t>(n));
        }
        if (peer.watchingOutput != !peer.output.empty())
            Watch(i, EPOLL_CTL_MOD);
    }

    void Read(size_t i, const FrameHandler& onFrame)
    {
        Peer& peer = peers_[i];
        uint8_t chunk[16384];
        ssize_t n = recv(peer.fd.Get(), chunk, sizeof chunk, 0);
        if (n == 0)
            throw std::runtime_error("server closed client " + std::to_string(i));
        if (n < 0)
            return;
        peer.input.Feed(chunk, static_cast<size_t>(n));
        Frame frame;
        while (peer.input.Next(frame) == FrameReader::Result::Frame)
            onFrame(i, frame);
        if (!peer.output.empty())
            Flush(i);
    }

    std::vector<uint16_t> ports_;
    size_t sources_;
    size_t firstSource_;
    UniqueFd epoll_;
    std::vector<Peer> peers_;
    std::vector<size_t> waiting_;
    size_t connecting_ = 0;
};

// nuvd takes an event only when it names the session's own account.
std::vector<uint8_t> RelayFrame(uint32_t sender, uint32_t addressee)
{
    std::vector<uint8_t> bytes(4 + sizeof(EventHeader) + sizeof kText);
    EventHeader header{EVENT_MESSAGE, sizeof kText, sender, {0, 0}};
    std::memcpy(bytes.data(), &addressee, 4);
    std::memcpy(bytes.data() + 4, &header, sizeof header);
    std::memcpy(bytes.data() + 4 + sizeof header, kText, sizeof kText);
    return bytes;
}

struct Figures {
    double loginsPerSecond = 0;
    double messagesPerSecond = 0;
    double bytesPerConnection = 0;  // RSS growth over the logins, per client
    double bytesPerConnectionAfterMessages = 0;
    long rssBeforeKiB = 0;
    long rssAfterKiB = 0;
    long rssAfterMessagesKiB = 0;
};

// Accounts written straight into the store, all with one hash of the least
// cost (see the top of this file).
std::vector<uint32_t> Seed(const StorageOptions& storage, int count)
{
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 || crypto_pwhash_str(hash, kPassword, std::strlen(kPassword), crypto_pwhash_OPSLIMIT_MIN,
                                               crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("cannot hash the password");
    std::unique_ptr<Storage> store = OpenStorage(storage);
    USER_INFO_STRUCT record{};
    SetFieldText(record.nickname, sizeof record.nickname, "bench");
    Clock::time_point start = Clock::now();
    std::vector<uint32_t> numbers;
    for (int i = 0; i < count; ++i) {
        uint32_t number = store->Create(record, hash, 0);
        if (number == 0)
            throw std::runtime_error("cannot create an account in the store");
        numbers.push_back(number);
    }
    std::printf("seeded:       %d accounts straight into the store in %.1f s\n", count, Seconds(Clock::now() - start));
    return numbers;
}

// Accounts through the server's own registration, a few sessions at a time.
std::vector<uint32_t> SignUp(const Options& options, int count)
{
    Crowd crowd({options.port});
    crowd.Open(static_cast<size_t>(options.signupConnections));
    USER_INFO_STRUCT record{};
    SetFieldText(record.nickname, sizeof record.nickname, "bench");
    SetFieldText(record.password, sizeof record.password, kPassword);
    std::vector<uint32_t> numbers;
    int requested = 0;
    auto next = [&](size_t i) {
        if (requested < count) {
            ++requested;
            crowd.Send(i, SERVER_SIGNUP, &record, sizeof record);
        }
    };
    uint32_t build = 153;
    Clock::time_point start = Clock::now();
    bool finished = crowd.Run(
        [&](size_t i) {
            crowd.Send(i, SERVER_VERSION, &build, sizeof build);
            next(i);
        },
        [&](size_t i, const Frame& frame) {
            if (frame.type != SERVER_SIGNUP)
                return;
            uint32_t number = ReadU32(frame.data);
            if (number == 0)
                throw std::runtime_error("signup refused");
            numbers.push_back(number);
            next(i);
        },
        [&] { return numbers.size() >= static_cast<size_t>(count); }, crowd.Size());
    if (!finished)
        throw std::runtime_error("signups stalled");
    std::printf("signups:      nuvd %10.1f /s      (%d accounts in %.1f s, registration hashes each password)\n",
                numbers.size() / Seconds(Clock::now() - start), count, Seconds(Clock::now() - start));
    return numbers;
}

// Every client logged in and held, for the rounds of messages that follow.
struct LoggedIn {
    std::unique_ptr<Crowd> crowd;
    Figures figures;
    long cpuTicks = 0;        // the target's CPU time over the rounds of messages
    long driverCpuTicks = 0;  // and this process's own
};

// CPU time (user and system) of the processes so far, in clock ticks.
long CpuTicks(const std::vector<int>& pids)
{
    long total = 0;
    for (int pid : pids) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the command's name, which may hold spaces.
        size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        long user = 0, system = 0;
        for (int n = 3; n <= 15 && fields >> field; ++n) {
            if (n == 14)
                user = std::atol(field.c_str());
            else if (n == 15)
                system = std::atol(field.c_str());
        }
        total += user + system;
    }
    return total;
}

// Logs every client in and keeps them connected. `echo` runs the same
// pattern against the baseline, where every frame simply comes back.
LoggedIn LogIn(const Target& target, const std::vector<uint32_t>& numbers, bool echo)
{
    LoggedIn in;
    in.crowd = std::make_unique<Crowd>(target.ports, (numbers.size() + kClientsPerSource - 1) / kClientsPerSource);
    Crowd& crowd = *in.crowd;
    crowd.Open(numbers.size());
    long rssBefore = RssKiB(target.pids);

    uint32_t build = 153;
    uint8_t login[16] = {};
    std::memcpy(login + 4, kPassword, sizeof kPassword);
    size_t loggedIn = 0;
    Clock::time_point start = Clock::now();
    bool finished = crowd.Run(
        [&](size_t i) {
            crowd.At(i).number = numbers[i];
            crowd.Send(i, SERVER_VERSION, &build, sizeof build);
            if (!echo) {
                std::memcpy(login, &numbers[i], 4);
                crowd.Send(i, SERVER_LOGIN, login, sizeof login);
            }
        },
        [&](size_t, const Frame& frame) {
            if (frame.type == (echo ? SERVER_VERSION : SERVER_LOGIN_OK))
                ++loggedIn;
            else if (frame.type == SERVER_LOGIN_REFUSED)
                throw std::runtime_error("login refused");
        },
        [&] { return loggedIn == numbers.size(); }, 512);
    if (!finished)
        throw std::runtime_error("logins stalled");
    in.figures.loginsPerSecond = numbers.size() / Seconds(Clock::now() - start);
    in.figures.rssBeforeKiB = rssBefore;
    in.figures.rssAfterKiB = RssKiB(target.pids);
    in.figures.bytesPerConnection = (in.figures.rssAfterKiB - rssBefore) * 1024.0 / numbers.size();
    return in;
}

// One round of messages: every client sends `messages` at once, each to an
// addressee drawn from `seed` (the same seed gives every target the same
// pattern). Messages per second, from the first send until every message
// arrived and, on nuvd, every sender had its answer.
double RelayRound(LoggedIn& in, const Target& target, const std::vector<uint32_t>& numbers, int messages, unsigned seed,
                  bool echo)
{
    Crowd& crowd = *in.crowd;
    size_t relayed = 0;
    size_t answered = 0;
    std::mt19937 random(seed);
    size_t total = numbers.size() * static_cast<size_t>(messages);
    long cpuBefore = CpuTicks(target.pids);
    long driverBefore = CpuTicks({getpid()});
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < crowd.Size(); ++i) {
        for (int m = 0; m < messages; ++m) {
            std::vector<uint8_t> frame = RelayFrame(numbers[i], numbers[random() % numbers.size()]);
            crowd.Send(i, SERVER_RELAY, frame.data(), frame.size());
        }
    }
    bool finished = crowd.Run([](size_t) {},
                              [&](size_t i, const Frame& frame) {
                                  if (frame.type == (echo ? SERVER_RELAY : SERVER_EVENT)) {
                                      ++relayed;
                                      // As NUV.EXE does once the message is on disk: nuvd then
                                      // forgets it. Those of one read go out together.
                                      if (!echo && frame.length >= sizeof(EventHeader) + 4)
                                          crowd.Queue(i, SERVER_EVENT_RECEIVED, frame.data + sizeof(EventHeader), 4);
                                  } else if (frame.type == SERVER_RELAY_RESULT)
                                      ++answered;
                              },
                              [&] { return relayed == total && (echo || answered == total); }, 0);
    if (!finished)
        throw std::runtime_error("messages stalled");
    double perSecond = total / Seconds(Clock::now() - start);
    in.cpuTicks += CpuTicks(target.pids) - cpuBefore;
    in.driverCpuTicks += CpuTicks({getpid()}) - driverBefore;
    return perSecond;
}

// Memory once the rounds of messages are over.
void AfterMessages(LoggedIn& in, const Target& target, size_t clients)
{
    in.figures.rssAfterMessagesKiB = RssKiB(target.pids);
    in.figures.bytesPerConnectionAfterMessages =
        (in.figures.rssAfterMessagesKiB - in.figures.rssBeforeKiB) * 1024.0 / clients;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One process may hold no more descriptors than the hard limit allows (20,000
// in some sandboxes), so a fleet of clients beyond that is split over several
// driver processes, each with its own loopback source addresses. Each keeps a
// quarter of its descriptors for everything else.
size_t ClientsPerProcess()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kClientsPerSource;
    return std::max<size_t>(1, static_cast<size_t>(limit.rlim_cur) / 4 * 3);
}

struct Node {
    uint16_t port = 0;
    int pid = 0;
};

struct FleetOptions {
    int clients = 50000;
    StorageOptions storage;  // PostgreSQL shared by the nodes
    Node solo;               // a node of its own for the one-node figure
    std::vector<Node> nodes;
};

// Logs `numbers` in, spread over `ports` in turn; true once every one is in.
bool LogInAll(Crowd& crowd, const std::vector<uint32_t>& numbers)
{
    uint32_t build = 153;
    size_t loggedIn = 0;
    crowd.Open(numbers.size());
    return crowd.Run(
        [&](size_t i) {
            uint8_t login[16] = {};
            std::memcpy(login, &numbers[i], 4);
            std::memcpy(login + 4, kPassword, sizeof kPassword);
            crowd.Send(i, SERVER_VERSION, &build, sizeof build);
            crowd.Send(i, SERVER_LOGIN, login, sizeof login);
        },
        [&](size_t, const Frame& frame) {
            if (frame.type == SERVER_LOGIN_OK)
                ++loggedIn;
            else if (frame.type == SERVER_LOGIN_REFUSED)
                throw std::runtime_error("login refused");
        },
        [&] { return loggedIn == numbers.size(); }, 512);
}

// A child process: logs its clients in, says so on `ready`, and holds them
// until `release` closes; then fails if nuvd ended any meanwhile.
int HoldClients(const std::vector<uint16_t>& ports, const std::vector<uint32_t>& numbers, size_t firstSource, int ready,
                int release)
{
    try {
        Crowd crowd(ports, (numbers.size() + kClientsPerSource - 1) / kClientsPerSource, firstSource);
        if (!LogInAll(crowd, numbers)) {
            std::fprintf(stderr, "nuvd_load: logins stalled\n");
            return 1;
        }
        if (write(ready, "+", 1) != 1)
            return 1;
        char byte;
        while (read(release, &byte, 1) > 0) {}
        size_t ended = crowd.CountEnded();
        if (ended > 0) {
            std::fprintf(stderr, "nuvd_load: nuvd ended %zu of the held connections\n", ended);
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nuvd_load: %s\n", error.what());
        return 1;
    }
}

// Logged-in users by node, from the presence table the nodes share.
std::map<std::string, long> PresenceByNode(PgConnection& db)
{
    std::map<std::string, long> counts;
    PgResult rows = db.Run("SELECT node, COUNT(*) FROM presence GROUP BY node");
    for (int row = 0; row < rows.Rows(); ++row)
        counts[rows.Bytes(row, 0)] = static_cast<long>(rows.Int(row, 1));
    return counts;
}

long LoggedInAnywhere(PgConnection& db)
{
    long total = 0;
    for (const auto& entry : PresenceByNode(db))
        total += entry.second;
    return total;
}

struct FleetFigures {
    double bytesPerClient = 0;
    double loginsPerSecond = 0;
};

// Logs `numbers` in on `nodes` from as many child processes as the
// descriptor limit asks for, all at once, and measures the nodes' resident
// memory while every client is logged in. The children's descriptors and
// sockets are theirs alone: this process keeps only the pipes and its
// connection to PostgreSQL, and a child never runs this process's
// destructors (it leaves by _exit).
FleetFigures HoldFleet(PgConnection& db, const std::vector<Node>& nodes, const std::vector<uint32_t>& numbers,
                       size_t firstSource)
{
    std::vector<uint16_t> ports;
    std::vector<int> pids;
    for (const Node& node : nodes) {
        ports.push_back(node.port);
        pids.push_back(node.pid);
    }
    size_t perProcess = ClientsPerProcess();
    size_t processes = (numbers.size() + perProcess - 1) / perProcess;
    size_t share = (numbers.size() + processes - 1) / processes;
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        throw std::runtime_error("pipe failed");
    UniqueFd readyIn(ready[0]), readyOut(ready[1]), releaseIn(release[0]), releaseOut(release[1]);

    long rssBefore = RssKiB(pids);
    Clock::time_point start = Clock::now();
    std::vector<pid_t> children;
    std::fflush(stdout);
    for (size_t p = 0; p < processes; ++p) {
        std::vector<uint32_t> slice(numbers.begin() + static_cast<std::ptrdiff_t>(std::min(numbers.size(), p * share)),
                                    numbers.begin() +
                                        static_cast<std::ptrdiff_t>(std::min(numbers.size(), (p + 1) * share)));
        pid_t child = fork();
        if (child < 0)
            throw std::runtime_error("fork failed");
        if (child == 0) {
            close(ready[0]);
            close(release[1]);
            size_t sources = (share + kClientsPerSource - 1) / kClientsPerSource;
            _exit(HoldClients(ports, slice, firstSource + p * sources, ready[1], release[0]));
        }
        children.push_back(child);
    }
    readyOut.Close();
    releaseIn.Close();

    // Every child logged all of its clients in, or one failed.
    size_t readyCount = 0;
    while (readyCount < processes) {
        char byte;
        ssize_t n = read(readyIn.Get(), &byte, 1);
        if (n <= 0)
            break;
        ++readyCount;
    }
    FleetFigures figures;
    bool allIn = readyCount == processes;
    if (allIn) {
        figures.loginsPerSecond = numbers.size() / Seconds(Clock::now() - start);
        long rssAfter = RssKiB(pids);
        figures.bytesPerClient = (rssAfter - rssBefore) * 1024.0 / numbers.size();
        std::map<std::string, long> presence = PresenceByNode(db);
        long total = 0;
        std::printf("  %zu clients from %zu processes on %zu nodes, all logged in at once; presence:", numbers.size(),
                    processes, nodes.size());
        for (const auto& entry : presence) {
            std::printf(" %s %ld", entry.first.c_str(), entry.second);
            total += entry.second;
        }
        std::printf("\n  nodes' VmRSS %ld -> %ld KiB: %.0f bytes per client; logins %.0f /s\n", rssBefore, rssAfter,
                    figures.bytesPerClient, figures.loginsPerSecond);
        std::fflush(stdout);
        allIn = total == static_cast<long>(numbers.size());
        if (!allIn)
            std::fprintf(stderr, "nuvd_load: %ld logged in by the presence table, not %zu\n", total, numbers.size());
    }
    releaseOut.Close();
    bool childrenOk = true;
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        childrenOk = childrenOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!allIn || !childrenOk)
        throw std::runtime_error("not every client of the fleet was logged in and held");

    // The nodes see the clients go before the next fleet comes.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    while (LoggedInAnywhere(db) > 0) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the nodes still show users online two minutes after they left");
        usleep(200 * 1000);
    }
    return figures;
}

Node ParseNode(const char* text)
{
    Node node;
    if (std::sscanf(text, "%hu:%d", &node.port, &node.pid) != 2 || !node.port || node.pid <= 0)
        throw std::runtime_error(std::string("a node is PORT:PID, not ") + text);
    return node;
}

// nuvd_load fleet: one node alone with its share of the clients, then every
// client at once over all the nodes; memory per client of both.
int Fleet(int argc, char** argv)
{
    FleetOptions options;
    options.storage.engine = StorageOptions::Engine::Postgresql;
    std::map<std::string, std::function<void(const char*)>> flags = {
        {"--clients", [&](const char* v) { options.clients = std::atoi(v); }},
        {"--db", [&](const char* v) { options.storage.database = v; }},
        {"--solo", [&](const char* v) { options.solo = ParseNode(v); }},
        {"--node", [&](const char* v) { options.nodes.push_back(ParseNode(v)); }},
    };
    for (int i = 2; i + 1 < argc; i += 2) {
        auto flag = flags.find(argv[i]);
        if (flag == flags.end())
            throw std::runtime_error(std::string("unknown flag ") + argv[i]);
        flag->second(argv[i + 1]);
    }
    if (options.clients < 2 || options.storage.database.empty() || !options.solo.port || options.nodes.empty())
        throw std::runtime_error("usage: nuvd_load fleet --db CONNINFO --solo PORT:PID --node PORT:PID "
                                 "[--node PORT:PID ...] [--clients 50000]");

    std::vector<uint32_t> numbers = Seed(options.storage, options.clients);
    PgConnection db(options.storage.database);
    size_t perNode = (numbers.size() + options.nodes.size() - 1) / options.nodes.size();
    std::printf("one node alone, %zu clients:\n", perNode);
    FleetFigures solo = HoldFleet(db, {options.solo}, {numbers.begin(), numbers.begin() + perNode}, 0);
    // Sources of their own: the solo fleet's closed connections wait out TIME_WAIT.
    size_t soloSources = (perNode + kClientsPerSource - 1) / kClientsPerSource;
    std::printf("%zu nodes, %zu clients:\n", options.nodes.size(), numbers.size());
    FleetFigures fleet = HoldFleet(db, options.nodes, numbers, soloSources);
    std::printf("counted: the growth of the nodes' VmRSS over the logins (heap, stacks, touched pages); not "
                "counted: kernel memory per connection (socket buffers, epoll entries), PostgreSQL's own "
                "processes (the presence rows live there), the driver processes\n");
    std::string figure = "nuvd " + std::to_string(numbers.size()) + " clients over " +
                         std::to_string(options.nodes.size()) + " nodes, memory/client";
    std::string baseline = "1 node, " + std::to_string(perNode) + " clients";
    PrintBenchRow(figure.c_str(), fleet.bytesPerClient, baseline.c_str(), solo.bytesPerClient, "bytes");
    figure = "nuvd " + std::to_string(numbers.size()) + " clients over " + std::to_string(options.nodes.size()) +
             " nodes, logins";
    PrintBenchRow(figure.c_str(), fleet.loginsPerSecond, baseline.c_str(), solo.loginsPerSecond, "/s");
    return 0;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    std::map<std::string, std::function<void(const char*)>> flags = {
        {"--clients", [&](const char* v) { options.clients = std::atoi(v); }},
        {"--messages", [&](const char* v) { options.messages = std::atoi(v); }},
        {"--rounds", [&](const char* v) { options.rounds = std::atoi(v); }},
        {"--port", [&](const char* v) { options.port = static_cast<uint16_t>(std::atoi(v)); }},
        {"--pid", [&](const char* v) { options.pid = std::atoi(v); }},
        {"--baseline-port", [&](const char* v) { options.baselinePort = static_cast<uint16_t>(std::atoi(v)); }},
        {"--baseline-pid", [&](const char* v) { options.baselinePid = std::atoi(v); }},
        {"--second-port", [&](const char* v) { options.secondPort = static_cast<uint16_t>(std::atoi(v)); }},
        {"--second-pid", [&](const char* v) { options.secondPid = std::atoi(v); }},
        {"--signups", [&](const char* v) { options.signups = std::atoi(v); }},
        {"--db",
         [&](const char* v) {
             if (!options.seed)
                 options.seed = StorageOptions{};
             options.seed->database = v;
         }},
        {"--storage",
         [&](const char* v) {
             if (!options.seed)
                 options.seed = StorageOptions{};
             std::optional<StorageOptions::Engine> engine = EngineNamed(v);
             if (!engine)
                 throw std::runtime_error("--storage is sqlite or postgresql");
             options.seed->engine = *engine;
         }},
    };
    for (int i = 1; i + 1 < argc; i += 2) {
        auto flag = flags.find(argv[i]);
        if (flag == flags.end())
            throw std::runtime_error(std::string("unknown flag ") + argv[i]);
        flag->second(argv[i + 1]);
    }
    if (options.clients < 2 || options.messages < 1 || options.rounds < 1 || !options.port || !options.pid ||
        !options.baselinePort || !options.baselinePid || (options.secondPort != 0) != (options.secondPid != 0) ||
        options.signups < 1)
        throw std::runtime_error("usage: nuvd_load --port N --pid P --baseline-port N --baseline-pid P "
                                 "[--second-port N --second-pid P] [--clients 5000] [--messages 5] [--rounds 5] "
                                 "[--db DATABASE [--storage sqlite|postgresql] [--signups 32]]");
    return options;
}

void Report(const char* what, double nuvd, double baseline, const char* unit, const char* name = "nuvd",
            const char* baselineName = "echo server")
{
    std::printf("%-13s %s %10.1f %-6s %s %10.1f %-6s", what, name, nuvd, unit, baselineName, baseline, unit);
    if (baseline > 0)
        std::printf(" ratio %.3f\n", nuvd / baseline);
    else
        std::printf(" ratio -\n");
    std::string figure = std::string(name) + " " + what;
    if (figure.back() == ':')
        figure.pop_back();
    PrintBenchRow(figure.c_str(), nuvd, baselineName, baseline, unit);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        signal(SIGPIPE, SIG_IGN);
        if (argc > 1 && std::string(argv[1]) == "fleet")
            return Fleet(argc, argv);
        Options options = ParseOptions(argc, argv);

        std::printf("%d clients, %d messages each in each of %d rounds\n", options.clients, options.messages,
                    options.rounds);
        std::vector<uint32_t> numbers;
        if (options.seed) {
            numbers = SignUp(options, std::min(options.signups, options.clients));
            std::vector<uint32_t> seeded = Seed(*options.seed, options.clients - static_cast<int>(numbers.size()));
            numbers.insert(numbers.end(), seeded.begin(), seeded.end());
        } else {
            numbers = SignUp(options, options.clients);
        }
        Target single{{options.port}, {options.pid}};
        Target echoServer{{options.baselinePort}, {options.baselinePid}};
        LoggedIn nuvd = LogIn(single, numbers, false);
        LoggedIn baseline = LogIn(echoServer, numbers, true);
        // Rounds in turn, each first every other time, so that both meet the
        // same load of the machine; each round's ratio compares two runs a
        // moment apart.
        std::vector<double> nuvdRates, baselineRates, ratios;
        for (int round = 0; round < options.rounds; ++round) {
            unsigned seed = 42 + static_cast<unsigned>(round);
            double n, e;
            if (round % 2 == 0) {
                n = RelayRound(nuvd, single, numbers, options.messages, seed, false);
                e = RelayRound(baseline, echoServer, numbers, options.messages, seed, true);
            } else {
                e = RelayRound(baseline, echoServer, numbers, options.messages, seed, true);
                n = RelayRound(nuvd, single, numbers, options.messages, seed, false);
            }
            nuvdRates.push_back(n);
            baselineRates.push_back(e);
            ratios.push_back(n / e);
            std::printf("round %d:      nuvd %10.1f /s      echo server %10.1f /s      ratio %.3f\n", round + 1, n, e,
                        n / e);
        }
        nuvd.figures.messagesPerSecond = Median(nuvdRates);
        baseline.figures.messagesPerSecond = Median(baselineRates);
        AfterMessages(nuvd, single, numbers.size());
        AfterMessages(baseline, echoServer, numbers.size());
        double messagesSent = double(numbers.size()) * options.messages * options.rounds;
        double microsPerTick = 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));

        Report("logins:", nuvd.figures.loginsPerSecond, baseline.figures.loginsPerSecond, "/s");
        Report("messages:", nuvd.figures.messagesPerSecond, baseline.figures.messagesPerSecond, "/s");
        std::printf("median of the rounds' ratios: %.3f\n", Median(ratios));
        PrintBenchRow("nuvd messages, median of the rounds' ratios", Median(ratios), "echo server", 1, "x");
        // Less sensitive to the machine's load than the rates: the server's
        // own CPU time over all the rounds, per message.
        Report("CPU/message:", nuvd.cpuTicks * microsPerTick / messagesSent,
               baseline.cpuTicks * microsPerTick / messagesSent, "us");
        // The driver shares the machine's cores: what it spends on either
        // server's messages is not the server's to spend.
        std::printf("driver's CPU/message: with nuvd %.1f us, with the echo server %.1f us\n",
                    nuvd.driverCpuTicks * microsPerTick / messagesSent,
                    baseline.driverCpuTicks * microsPerTick / messagesSent);
        Report("memory/conn:", nuvd.figures.bytesPerConnection, baseline.figures.bytesPerConnection, "bytes");
        Report("memory/conn after messages:", nuvd.figures.bytesPerConnectionAfterMessages,
               baseline.figures.bytesPerConnectionAfterMessages, "bytes");
        std::printf(
            "VmRSS KiB:    nuvd %ld -> %ld -> %ld, baseline %ld -> %ld -> %ld (before the logins, with all logged "
            "in, after the messages; memory/conn is the growth of VmRSS over the clients; socket buffers "
            "are kernel memory, not RSS)\n",
            nuvd.figures.rssBeforeKiB, nuvd.figures.rssAfterKiB, nuvd.figures.rssAfterMessagesKiB,
            baseline.figures.rssBeforeKiB, baseline.figures.rssAfterKiB, baseline.figures.rssAfterMessagesKiB);
        if (options.secondPort) {
            // Half the clients on each node; messages cross between them.
            // The same users log in again, so the one node's clients leave first.
            nuvd.crowd.reset();
            Target both{{options.port, options.secondPort}, {options.pid, options.secondPid}};
            LoggedIn two = LogIn(both, numbers, false);
            std::vector<double> twoRates;
            for (int round = 0; round < options.rounds; ++round)
                twoRates.push_back(
                    RelayRound(two, both, numbers, options.messages, 42 + static_cast<unsigned>(round), false));
            two.figures.messagesPerSecond = Median(twoRates);
            std::printf("two nodes, clients split over both:\n");
            Report("logins:", two.figures.loginsPerSecond, nuvd.figures.loginsPerSecond, "/s", "2 nodes", "1 node");
            Report("messages:", two.figures.messagesPerSecond, nuvd.figures.messagesPerSecond, "/s", "2 nodes",
                   "1 node");
            Report("memory/conn:", two.figures.bytesPerConnection, nuvd.figures.bytesPerConnection, "bytes", "2 nodes",
                   "1 node");
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nuvd_load: %s\n", error.what());
        return 1;
    }
}
