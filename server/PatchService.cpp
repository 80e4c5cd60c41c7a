/*
 * Accepts patcher connections and serves each one on a thread from starter_. A global cap and a
 * per-address cap are kept under mutex_ by Admit and Release. Run loops on accept until Stop sets
 * stopping_ and shuts the listener down, then waits on idle_ until active_ returns to zero. Each
 * Serve owns its socket, logs the outcome and releases its place last.
 */
#include "PatchService.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "Log.h"

namespace {

std::string AddressText(in_addr_t address)
{
    char text[INET_ADDRSTRLEN] = "";
    in_addr where = {address};
    inet_ntop(AF_INET, &where, text, sizeof text);
    return text;
}

void SetTimeouts(int fd, int seconds)
{
    // These timeouts make a blocked recv or send in the patch exchange fail with EAGAIN after
    // `seconds`.
    timeval limit = {seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace

PatchService::PatchService(const PatchOffer& offer, const PatchLimits& limits, ThreadStarter starter)
    : offer_(offer), limits_(limits), starter_(std::move(starter))
{
}

void PatchService::DetachedThread(std::function<void()> work)
{
    std::thread(std::move(work)).detach();
}

bool PatchService::Admit(in_addr_t address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] creates a zero entry for a new address. On refusal that entry is erased again, so
    // refused addresses leave nothing behind.
    size_t& fromAddress = perAddress_[address];
    if (active_ >= limits_.maxConnections || fromAddress >= limits_.maxPerAddress) {
        if (fromAddress == 0)
            perAddress_.erase(address);
        return false;
    }
    ++active_;
    ++fromAddress;
    return true;
}

void PatchService::Release(in_addr_t address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (--perAddress_[address] == 0)
        perAddress_.erase(address);
    // Wakes the final wait in Run when the last connection ends.
    if (--active_ == 0)
        idle_.notify_all();
}

void PatchService::Serve(int fd, in_addr_t address)
{
    UniqueFd connection(fd);
    std::string why;
    if (ServePatchConnection(connection.Get(), offer_, why))
        LogLine("patch sent to %s: %zu of %u bytes", AddressText(address).c_str(),
                std::min<size_t>(offer_.archive.size(), offer_.announcedSize), offer_.announcedSize);
    else
        LogLine("patch not sent to %s: %s", AddressText(address).c_str(), why.c_str());
    // The place is given back before the patcher sees the close, so one that
    // connects again at once is admitted. Nothing of this object is touched
    // after Release: the service may be gone once its last place is back.
    Release(address);
}

void PatchService::Run(int listener)
{
    listener_ = listener;
    while (!stopping_) {
        sockaddr_in peer = {};
        socklen_t length = sizeof peer;
        UniqueFd connection(accept(listener, reinterpret_cast<sockaddr*>(&peer), &length));
        if (!connection.Valid()) {
            // When descriptors or memory run out, the pause lets running connections end instead
            // of spinning on accept.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let connections end
            continue;
        }
        in_addr_t address = peer.sin_addr.s_addr;
        if (!Admit(address)) {
            LogLine("refused %s: too many connections", AddressText(address).c_str());
            continue;
        }
        SetTimeouts(connection.Get(), limits_.timeoutSeconds);
        // Ownership of the socket passes to Serve on the new thread; this UniqueFd no longer
        // closes it.
        int fd = connection.Detach();
        try {
            starter_([this, fd, address] { Serve(fd, address); });
        } catch (const std::system_error& error) {
            LogLine("refused %s: no thread (%s)", AddressText(address).c_str(), error.what());
            // No thread was started, so the place and the socket are given back here.
            Release(address);
            ::close(fd);
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return active_ == 0; });
}

void PatchService::Stop()
{
    stopping_ = true;
    int listener = listener_;
    // Shutting down the listening socket makes a blocked accept return with an error, so the loop
    // in Run rechecks stopping_.
    if (listener >= 0)
        shutdown(listener, SHUT_RDWR);
}
