#include "Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "Log.h"

namespace {
// Keys of the loop's own descriptors; sessions count up from kFirstSession.
constexpr uint64_t kListenerKey = 1;
constexpr uint64_t kStopKey = 2;
constexpr uint64_t kHashKey = 3;
constexpr uint64_t kNodeSignalKey = 4;
constexpr uint64_t kFirstSession = 16;

constexpr size_t kReadChunk = 16 * 1024;
constexpr int kReadsPerEvent = 4;  // then let other clients have a turn
constexpr int kTicksPerAlive = 5;  // how often a node tells the others it lives
// Sessions served per round of the loop. Each round's messages share one
// commit, so a larger round costs the store less per message.
constexpr int kEventsPerRound = 1024;

UniqueFd OpenListener(const std::string& address, uint16_t port)
{
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);

    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int on = 1;
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
        throw std::runtime_error("bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno));
    if (listen(fd.Get(), SOMAXCONN) != 0)
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    return fd;
}

uint16_t BoundPort(int fd)
{
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

// Nodes sharing a storage need names of their own: host and port by default.
StorageOptions NamedNode(StorageOptions options, uint16_t port)
{
    if (options.node.empty()) {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        options.node = std::string(host) + ":" + std::to_string(port);
    }
    return options;
}

// As many clients as the descriptor limit leaves room for.
size_t SessionsThatFit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return SIZE_MAX;
    size_t descriptors = static_cast<size_t>(limit.rlim_cur);
    return descriptors > ServerLimits::kReservedDescriptors ? descriptors - ServerLimits::kReservedDescriptors : 0;
}

UniqueFd OpenSpare()
{
    return UniqueFd(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

unsigned HashWorkers()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}
}  // namespace

Server::Server(const ServerConfig& config)
    : config_(config),
      listener_(OpenListener(config.listenAddress, config.port)),
      storage_(OpenStorage(NamedNode(config.storage, BoundPort(listener_.Get())))),
      store_(*storage_),
      hashes_(HashWorkers()),
      throttle_(ServerLimits::kLoginGuesses, std::chrono::seconds(ServerLimits::kLoginWindowSeconds),
                std::chrono::seconds(ServerLimits::kLoginPenaltySeconds)),
      connectionsFrom_(config.connectionsPerAddress),
      hashesFrom_(config.hashesPerAddress),
      signupsFrom_(config.signupsPerAddressHour, std::chrono::hours(1)),
      relaysBy_(config.relaysPerMinute, std::chrono::minutes(1)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      stop_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      maxSessions_(SessionsThatFit()),
      spare_(OpenSpare()),
      nextSessionId_(kFirstSession)
{
    if (!epoll_.Valid() || !stop_.Valid())
        throw std::runtime_error("cannot create the event loop");
    port_ = BoundPort(listener_.Get());
    Watch(listener_.Get(), kListenerKey, EPOLLIN);
    Watch(stop_.Get(), kStopKey, EPOLLIN);
    Watch(hashes_.NotifyFd(), kHashKey, EPOLLIN);
    store_.StartNode();
    WatchNodeSignals();
}

Server::~Server() = default;

void Server::Watch(int fd, uint64_t key, uint32_t events)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    if (epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event) != 0)
        throw std::runtime_error(std::string("epoll_ctl: ") + std::strerror(errno));
}

void Server::RequestStop()
{
    uint64_t one = 1;
    (void)!write(stop_.Get(), &one, sizeof one);
}

void Server::Run()
{
    LogLine("listening on %s:%u", config_.listenAddress.c_str(), port_);
    if (maxSessions_ != SIZE_MAX)
        LogLine("at most %zu connections at once (the descriptor limit)", maxSessions_);
    nextTick_ = Clock::now() + std::chrono::seconds(1);
    std::vector<epoll_event> events(kEventsPerRound);
    while (!stopping_) {
        int count = epoll_wait(epoll_.Get(), events.data(), kEventsPerRound, 1000);
        if (count < 0 && errno != EINTR)
            throw std::runtime_error(std::string("epoll_wait: ") + std::strerror(errno));
        for (int i = 0; i < count; ++i) {
            uint64_t key = events[i].data.u64;
            if (key == kListenerKey)
                AcceptAll();
            else if (key == kStopKey)
                stopping_ = true;
            else if (key == kHashKey)
                OnHashResults();
            else if (key == kNodeSignalKey)
                OnNodeSignals();
            else
                OnSessionEvent(key, events[i].events);
        }
        Clock::time_point now = Clock::now();
        if (now >= nextTick_) {
            OnTick(now);
            nextTick_ = now + std::chrono::seconds(1);
        }
        EndRound();
        ReapClosed();
    }
    LogLine("stopping with %zu connections", sessions_.size());
    try {
        store_.StopNode();
    } catch (const std::exception& error) {
        LogLine("cannot leave the network cleanly: %s", error.what());
    }
}

// A new connection after a loss gets a new socket, which may reuse the old
// number; closing the old one already took it out of epoll.
void Server::WatchNodeSignals()
{
    int fd = store_.NotifyFd();
    if (fd < 0 || fd == watchedNotifyFd_)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kNodeSignalKey;
    if (epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event) != 0 && errno == EEXIST)
        epoll_ctl(epoll_.Get(), EPOLL_CTL_MOD, fd, &event);
    watchedNotifyFd_ = fd;
}

void Server::OnNodeSignals()
{
    std::vector<NodeSignal> signals;
    try {
        signals = store_.TakeSignals();
    } catch (const std::exception& error) {
        LogLine("cannot hear the other nodes: %s", error.what());
    }
    for (const NodeSignal& signal : signals) {
        if (signal.kind == NodeSignal::Kind::Resync) {
            // Reconnected: the listening socket is a new one.
            watchedNotifyFd_ = -1;
            for (auto& entry : sessions_) {
                Session& session = *entry.second;
                if (!session.closing && session.user != 0) {
                    session.backlog = true;
                    Flush(session);
                }
            }
            continue;
        }
        Session* session = OnlineSession(signal.user);
        if (!session)
            continue;
        if (signal.kind == NodeSignal::Kind::SessionTaken) {
            // Like a second login on this node: the newer one stays.
            Close(*session, "replaced by a newer login on another node");
        } else {
            session->backlog = true;
            Flush(*session);
        }
    }
    WatchNodeSignals();
}

void Server::FlushDeliveredMessages()
{
    try {
        store_.DeleteMessages(delivered_);
        delivered_.clear();
    } catch (const std::exception& error) {
        // Kept for the next round; at worst a message is sent twice, never lost.
        LogLine("cannot delete acknowledged messages: %s", error.what());
    }
}

void Server::AcceptAll()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = accept4(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && spare_.Valid()) {
                RefuseWithSpare();
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Not even room to refuse: stop listening for a second instead of spinning.
                LogLine("accept: %s; pausing", std::strerror(errno));
                epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, listener_.Get(), nullptr);
                listenerPaused_ = true;
            }
            return;
        }
        if (sessions_.size() >= maxSessions_) {
            // The client sees its connection closed and may try again later.
            close(fd);
            ++refusedFull_;
            continue;
        }
        if (!connectionsFrom_.TryTake(peer.sin_addr.s_addr)) {
            // One address may not take every descriptor the server has.
            close(fd);
            continue;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

        auto session = std::make_unique<Session>();
        session->id = nextSessionId_++;
        session->socket = UniqueFd(fd);
        session->address = peer.sin_addr.s_addr;
        session->connectedAt = session->lastHeard = Clock::now();
        session->watchedEvents = EPOLLIN;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = session->id;
        if (epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event) != 0) {
            LogLine("cannot watch a new connection: %s", std::strerror(errno));
            connectionsFrom_.Give(session->address);
            continue;  // the session's destructor closes the socket
        }
        sessions_.emplace(session->id, std::move(session));
    }
}

// Out of descriptors all the same (other files took them): the spare one
// makes room to take the waiting connection and close it, so that the
// client hears at once and the listener does not stay ready for nothing.
void Server::RefuseWithSpare()
{
    spare_.Close();
    int fd = accept(listener_.Get(), nullptr, nullptr);
    if (fd >= 0) {
        close(fd);
        ++refusedFull_;
    }
    spare_ = OpenSpare();
}

Session* Server::FindSession(uint64_t id)
{
    auto found = sessions_.find(id);
    return found == sessions_.end() || found->second->closing ? nullptr : found->second.get();
}

Session* Server::OnlineSession(uint32_t user)
{
    auto found = online_.find(user);
    return found == online_.end() ? nullptr : FindSession(found->second);
}

void Server::OnSessionEvent(uint64_t id, uint32_t events)
{
    Session* session = FindSession(id);
    if (!session)
        return;
    try {
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
            ReadFrom(*session);
        if (!session->closing && (events & EPOLLOUT))
            Flush(*session);
    } catch (const std::exception& error) {
        // A store failure ends this client's session, never the server.
        LogLine("session %llu: %s", static_cast<unsigned long long>(id), error.what());
        Close(*session, "internal error");
    }
}

void Server::ReadFrom(Session& session)
{
    uint8_t chunk[kReadChunk];
    for (int reads = 0;
         reads < kReadsPerEvent && !session.closing && !session.awaitingHash && !session.closesAfterRound; ++reads) {
        ssize_t n = recv(session.socket.Get(), chunk, sizeof chunk, 0);
        if (n == 0) {
            Close(session, "closed by client");
            return;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                Close(session, "receive failed");
            break;
        }
        session.lastHeard = Clock::now();
        session.input.Feed(chunk, static_cast<size_t>(n));
        ProcessInput(session);
        if (static_cast<size_t>(n) < sizeof chunk)
            break;  // the socket is empty: no need to ask again
    }
}

void Server::ProcessInput(Session& session)
{
    Frame frame;
    while (!session.closing && !session.awaitingHash && !session.closesAfterRound) {
        FrameReader::Result result = session.input.Next(frame);
        if (result == FrameReader::Result::NeedMore)
            break;
        if (result == FrameReader::Result::Oversize) {
            Close(session, "frame longer than 2048 bytes");
            return;
        }
        Dispatch(session, frame);
        if (session.output.Pending() > ServerLimits::kOutputCap)
            EndRound();  // sends what it can, hangs up if still over the cap
    }
    if (!session.closing)
        Flush(session);
}

void Server::Flush(Session& session)
{
    if (session.closing || session.sendQueued)
        return;
    session.sendQueued = true;
    toSend_.push_back(session.id);
}

// The round's messages are stored first, in one transaction: a sender hears
// that its message was taken, and an addressee gets it, only once it is safe
// in the store. Then everything the round queued goes out.
void Server::EndRound()
{
    StorePresence();
    StoreRound();
    std::vector<uint64_t> sending;
    sending.swap(toSend_);
    for (uint64_t id : sending) {
        if (Session* session = FindSession(id)) {
            session->sendQueued = false;
            try {
                Send(*session);
                if (session->closesAfterRound)
                    Close(*session, session->closesAfterRound);
            } catch (const std::exception& error) {
                LogLine("session %llu: %s", static_cast<unsigned long long>(id), error.what());
                Close(*session, "internal error");
            }
        }
    }
}

// A login the store could not record is answered to nobody: its session
// ends and the client logs in again. A logout that was not recorded leaves
// the user's address visible until this node starts again.
void Server::StorePresence()
{
    if (presence_.Empty())
        return;
    PresenceBatch round;
    std::swap(round, presence_);
    try {
        store_.UpdatePresence(round.Changes());
    } catch (const std::exception& error) {
        LogLine("cannot record %zu logins and logouts: %s", round.Changes().size(), error.what());
        for (uint64_t id : round.LoginSessions()) {
            if (Session* session = FindSession(id))
                Close(*session, "its login could not be recorded");
        }
    }
}

// The acknowledged messages are forgotten in the same go.
void Server::StoreRound()
{
    if (batch_.Empty()) {
        FlushDeliveredMessages();
        return;
    }
    try {
        if (store_.StoreRound(batch_.Messages(), delivered_))
            delivered_.clear();
    } catch (const std::exception& error) {
        // None of them is stored and their senders were told nothing: closed,
        // the clients send them again once they are back.
        LogLine("cannot store %zu messages: %s", batch_.Messages().size(), error.what());
        for (uint64_t id : batch_.Senders()) {
            if (Session* sender = FindSession(id))
                Close(*sender, "its messages could not be stored");
        }
        batch_.Clear();
        return;
    }
    for (const StoredMessage& message : batch_.Messages())
        Deliver(message);
    batch_.Clear();
}

void Server::Send(Session& session)
{
    if (session.closing)
        return;
    if (session.output.Flush(session.socket.Get()) == OutputQueue::FlushResult::Failed) {
        Close(session, "send failed");
        return;
    }
    if (session.output.Pending() > ServerLimits::kOutputCap) {
        Close(session, "not reading its messages");
        return;
    }
    PumpBacklog(session);
    UpdateInterest(session);
}

void Server::UpdateInterest(Session& session)
{
    uint32_t wanted =
        (session.awaitingHash ? 0u : uint32_t(EPOLLIN)) | (session.output.Pending() ? uint32_t(EPOLLOUT) : 0u);
    if (wanted == session.watchedEvents)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = session.id;
    epoll_ctl(epoll_.Get(), EPOLL_CTL_MOD, session.socket.Get(), &event);
    session.watchedEvents = wanted;
}

void Server::Close(Session& session, const char* reason)
{
    if (session.closing)
        return;
    session.closing = true;
    connectionsFrom_.Give(session.address);
    EndLogin(session);  // a password still waiting for its check is wiped
    if (session.user != 0) {
        auto found = online_.find(session.user);
        if (found != online_.end() && found->second == session.id) {
            online_.erase(found);
            presence_.Offline(session.user);
        }
    }
    LogLine("session %llu (user %u) closed: %s", static_cast<unsigned long long>(session.id), session.user, reason);
    epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, session.socket.Get(), nullptr);
    session.socket.Close();
    closed_.push_back(session.id);
}

// Two logins of one user can end in one round: the older one's answer is
// queued but not yet sent, so it is closed only after the round's sends.
void Server::CloseAfterRound(Session& session, const char* reason)
{
    if (session.closing || session.closesAfterRound)
        return;
    session.closesAfterRound = reason;
    Flush(session);
}

void Server::ReapClosed()
{
    for (uint64_t id : closed_)
        sessions_.erase(id);
    closed_.clear();
}

void Server::OnTick(Clock::time_point now)
{
    auto loginLimit = std::chrono::seconds(config_.loginTimeoutSeconds);
    auto idleLimit = std::chrono::seconds(config_.idleTimeoutSeconds);
    for (auto& entry : sessions_) {
        Session& session = *entry.second;
        if (session.closing || session.awaitingHash)
            continue;
        if (!session.versionAccepted && now - session.connectedAt >= loginLimit)
            Close(session, "no version check in time");
        else if (now - session.lastHeard >= idleLimit)
            Close(session, "silent too long");
    }
    if (refusedFull_ > 0) {
        LogLine("refused %zu connections: no descriptors left for them", refusedFull_);
        refusedFull_ = 0;
    }
    throttle_.Prune(now);
    signupsFrom_.Prune(now);
    relaysBy_.Prune(now);
    OnNodeSignals();  // also retries a lost connection to the other nodes
    if (++ticksSinceAlive_ >= kTicksPerAlive) {
        ticksSinceAlive_ = 0;
        try {
            store_.NodeAlive();
        } catch (const std::exception& error) {
            LogLine("cannot tell the other nodes this one lives: %s", error.what());
        }
    }
    if (listenerPaused_) {
        listenerPaused_ = false;
        Watch(listener_.Get(), kListenerKey, EPOLLIN);
    }
}
