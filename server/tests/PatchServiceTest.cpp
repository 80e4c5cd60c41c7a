// nuvpatchd's accept loop under abuse: connections beyond its caps are
// refused while those it serves finish, a silent patcher is dropped, and a
// thread that cannot start costs one connection, not the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "PatchService.h"
#include "UniqueFd.h"
#include "Wire.h"

namespace {

const std::string kArchive = "PK\x03\x04 the archive";

// Binds a listener on loopback, learns its port, and runs the service's Run on a separate thread.
class RunningPatchService {
public:
    // offer_ and listener_ are declared before service_, so both exist when service_ is built from
    // them. offer_ is filled in the body, before Run starts.
    RunningPatchService(const PatchLimits& limits, PatchService::ThreadStarter starter = PatchService::DetachedThread)
        : listener_(socket(AF_INET, SOCK_STREAM, 0)), service_(offer_, limits, std::move(starter))
    {
        offer_.archive.assign(kArchive.begin(), kArchive.end());
        offer_.announcedSize = uint32_t(kArchive.size());
        sockaddr_in where = {};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof where;
        EXPECT_EQ(bind(listener_.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        // With port 0 left in `where`, the kernel picks a free port, and getsockname reads it back
        // into `where`.
        EXPECT_EQ(listen(listener_.Get(), 16), 0);
        getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&where), &length);
        port_ = ntohs(where.sin_port);
        thread_ = std::thread([this] { service_.Run(listener_.Get()); });
    }
    ~RunningPatchService()
    {
        // Stop comes before join so Run can return and the join can end.
        service_.Stop();
        thread_.join();
    }
    uint16_t Port() const { return port_; }

private:
    PatchOffer offer_;
    UniqueFd listener_;
    PatchService service_;
    uint16_t port_ = 0;
    std::thread thread_;
};

UniqueFd Connect(uint16_t port, const char* from = "127.0.0.1")
{
    UniqueFd fd(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in source = {};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    EXPECT_EQ(bind(fd.Get(), reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
    sockaddr_in where = {};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    return fd;
}

// True when the server closes the connection within `seconds`.
bool ClosedWithin(int fd, int seconds)
{
    // A timeout or a received data byte returns false. Only end of stream or a recv error after
    // readiness counts as closed.
    pollfd wait = {fd, POLLIN, 0};
    if (poll(&wait, 1, seconds * 1000) != 1)
        return false;
    char byte;
    return recv(fd, &byte, 1, 0) <= 0;
}

void Send(int fd, uint16_t type, const void* payload, size_t length)
{
    std::string out;
    AppendFrame(out, type, payload, length);
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE that
    // would kill the test process.
    ASSERT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
}

std::string Receive(int fd, size_t count)
{
    std::string bytes;
    char piece[256];
    while (bytes.size() < count) {
        ssize_t got = recv(fd, piece, std::min(sizeof piece, count - bytes.size()), 0);
        if (got <= 0)
            break;
        bytes.append(piece, size_t(got));
    }
    return bytes;
}

// The whole exchange as a patcher runs it; the archive received.
std::string FetchPatch(int fd)
{
    // The contents of the two replies are skipped. Reading one byte past the archive size makes
    // any extra byte fail the comparison with kArchive.
    uint32_t build = 37;
    Send(fd, 1065, &build, sizeof build);
    Receive(fd, 4);
    Send(fd, 1080, nullptr, 0);
    Receive(fd, 8);
    Send(fd, 1100, nullptr, 0);
    return Receive(fd, kArchive.size() + 1);
}

}  // namespace

TEST(PatchService, ConnectionsBeyondTheCapsAreRefusedAndTheServedOnesFinish)
{
    PatchLimits limits;
    limits.maxConnections = 3;
    limits.maxPerAddress = 2;
    limits.timeoutSeconds = 20;
    RunningPatchService service(limits);
    UniqueFd first = Connect(service.Port()), second = Connect(service.Port());
    UniqueFd overAddress = Connect(service.Port());
    EXPECT_TRUE(ClosedWithin(overAddress.Get(), 10)) << "a third connection from one address";
    UniqueFd other = Connect(service.Port(), "127.0.0.2");
    UniqueFd overTotal = Connect(service.Port(), "127.0.0.3");
    EXPECT_TRUE(ClosedWithin(overTotal.Get(), 10)) << "a fourth connection in all";

    EXPECT_EQ(FetchPatch(first.Get()), kArchive);
    EXPECT_EQ(FetchPatch(second.Get()), kArchive);
    EXPECT_EQ(FetchPatch(other.Get()), kArchive);
    // Finished connections give their places back.
    UniqueFd later = Connect(service.Port());
    EXPECT_EQ(FetchPatch(later.Get()), kArchive);
}

TEST(PatchService, SilentPatcherIsDroppedAndItsPlaceFreed)
{
    PatchLimits limits;
    limits.maxConnections = 1;
    // With a 1-second timeout and a single place, the silent connection must close.
    limits.timeoutSeconds = 1;
    RunningPatchService service(limits);
    auto start = std::chrono::steady_clock::now();
    UniqueFd silent = Connect(service.Port());
    EXPECT_TRUE(ClosedWithin(silent.Get(), 15));
    // At least 900 ms must pass before the close, which shows the close came from the timeout and
    // not from refusal.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // The next connection is served only if the dropped one freed the single place.
    UniqueFd next = Connect(service.Port());
    EXPECT_EQ(FetchPatch(next.Get()), kArchive);
}

TEST(PatchService, ThreadThatCannotStartCostsOneConnection)
{
    int starts = 0;
    // Only the first start throws the error std::thread reports when no thread can be made; later
    // starts are handed to DetachedThread.
    auto starter = [&starts](std::function<void()> work) {
        if (starts++ == 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        PatchService::DetachedThread(std::move(work));
    };
    PatchLimits limits;
    limits.maxConnections = 1;
    RunningPatchService service(limits, starter);
    // The connection whose thread failed is closed. The next one is served, so the failure left
    // the single place free.
    UniqueFd refused = Connect(service.Port());
    EXPECT_TRUE(ClosedWithin(refused.Get(), 10));
    UniqueFd served = Connect(service.Port());
    EXPECT_EQ(FetchPatch(served.Get()), kArchive);
}
