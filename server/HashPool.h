// Runs password hashing on worker threads so that a slow hash never stalls
// the event loop. Results come back through an eventfd the loop watches;
// the loop then collects them with TakeResults.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UniqueFd.h"

struct HashJob {
    enum class Kind { Verify, Create };
    uint64_t ticket = 0;   // tells the caller whose job it was
    uint32_t address = 0;  // the client's, whose share of the pool it takes
    Kind kind = Kind::Verify;
    std::string password;
    std::string encodedHash;  // Verify: the stored hash
};

struct HashResult {
    uint64_t ticket = 0;
    uint32_t address = 0;
    HashJob::Kind kind = HashJob::Kind::Verify;
    bool ok = false;          // Verify: password matches; Create: hash made
    std::string encodedHash;  // Create: the new hash
};

class HashPool {
public:
    explicit HashPool(unsigned workers);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    int NotifyFd() const { return notify_.Get(); }
    void Submit(HashJob job);
    std::vector<HashResult> TakeResults();

private:
    void Work();

    UniqueFd notify_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HashJob> jobs_;
    std::vector<HashResult> results_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
