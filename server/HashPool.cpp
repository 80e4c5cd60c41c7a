/*
 * Runs password verify and create jobs on a fixed set of worker threads. Submit queues a job under
 * mutex_ and wakes one worker. The worker hashes outside the lock, appends its result and then
 * writes to the eventfd, so the event loop's watch on NotifyFd fires. The loop then calls
 * TakeResults, which drains the counter and takes every result at once. The destructor sets
 * stopping_ and joins all the workers.
 */
#include "HashPool.h"

#include <sodium.h>
#include <sys/eventfd.h>

#include <stdexcept>

#include "PasswordHasher.h"

// The eventfd is non-blocking, so the drain read in TakeResults returns instead of waiting when
// the counter is zero.
HashPool::HashPool(unsigned workers) : notify_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (!notify_.Valid())
        throw std::runtime_error("eventfd failed");
    for (unsigned i = 0; i < workers; ++i)
        threads_.emplace_back(&HashPool::Work, this);
}

HashPool::~HashPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void HashPool::Submit(HashJob job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<HashResult> HashPool::TakeResults()
{
    uint64_t count;
    // The counter is cleared before results are swapped out. A result pushed after the swap then
    // leaves the fd readable again and is not missed.
    while (read(notify_.Get(), &count, sizeof count) > 0) {}
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HashResult> taken;
    taken.swap(results_);
    return taken;
}

void HashPool::Work()
{
    for (;;) {
        HashJob job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // stopping_ is checked before the queue, so jobs still queued are not run.
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HashResult result;
        result.ticket = job.ticket;
        result.address = job.address;
        result.kind = job.kind;
        if (job.kind == HashJob::Kind::Verify) {
            result.ok = PasswordHasher::Verify(job.encodedHash, job.password);
        } else {
            result.encodedHash = PasswordHasher::Hash(job.password);
            result.ok = !result.encodedHash.empty();
        }
        // Wipes this copy of the password before the job is destroyed.
        sodium_memzero(&job.password[0], job.password.size());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_.push_back(std::move(result));
        }
        uint64_t one = 1;
        (void)!write(notify_.Get(), &one, sizeof one);
    }
}
