// nuvpatchd's accept loop: one thread per patcher, within limits, so that a
// stranger who opens connections and says nothing cannot use up the server.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>

#include "PatchChannel.h"
#include "UniqueFd.h"

struct PatchLimits {
    size_t maxConnections = 64;
    size_t maxPerAddress = 4;
    // A patcher silent (or not reading) this long is dropped.
    int timeoutSeconds = 30;
};

class PatchService {
public:
    // Starts `work` on a thread of its own; throws std::system_error when it
    // cannot, as std::thread does.
    using ThreadStarter = std::function<void(std::function<void()> work)>;

    PatchService(const PatchOffer& offer, const PatchLimits& limits, ThreadStarter starter = DetachedThread);
    PatchService(const PatchService&) = delete;
    PatchService& operator=(const PatchService&) = delete;

    // Accepts on `listener` until Stop(), then waits for every connection.
    void Run(int listener);
    void Stop();

    static void DetachedThread(std::function<void()> work);

private:
    bool Admit(in_addr_t address);
    void Release(in_addr_t address);
    void Serve(int fd, in_addr_t address);

    const PatchOffer& offer_;
    const PatchLimits limits_;
    const ThreadStarter starter_;
    std::atomic<int> listener_{-1};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable idle_;
    size_t active_ = 0;
    std::map<in_addr_t, size_t> perAddress_;
};
