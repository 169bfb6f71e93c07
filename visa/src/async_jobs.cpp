// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "async_jobs.h"

#include <algorithm>

namespace visa {
namespace {

// Job ids are unique in the process and never VI_NULL.
ViJobId nextJobId() {
    static std::atomic<ViJobId> next{1};
    ViJobId id = next++;
    // The counter wraps to VI_NULL after the largest id, so that draw is dropped and the next one
    // taken; terminate reads VI_NULL as "every job" and running_ uses it for "none".
    return id != VI_NULL ? id : next++;
}

}  // namespace

ViJobId AsyncJobs::start(EventData done, Transfer transfer) {
    std::lock_guard<std::mutex> guard(mutex_);
    done.jobId = nextJobId();
    const ViJobId id = done.jobId;
    pending_.push_back(Job{done, std::move(transfer)});
    // The thread starts with the first job, so a session without asynchronous transfers has none.
    if (!worker_.joinable()) worker_ = std::thread(&AsyncJobs::work, this);
    changed_.notify_all();
    return id;
}

ViStatus AsyncJobs::terminate(ViJobId job) {
    std::vector<EventData> ended;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        bool found = false;
        if (running_ != VI_NULL && (job == VI_NULL || job == running_)) {
            abortRunning_ = true;
            found = true;
        }
        // Jobs that stay keep their order. With 4, 5, 6 queued and job 5 to end, the queue becomes
        // 4, 6, 5 and `stays` points at 5.
        auto stays = std::stable_partition(pending_.begin(), pending_.end(), [job](const Job& j) {
            return job != VI_NULL && j.done.jobId != job;
        });
        for (auto it = stays; it != pending_.end(); ++it) {
            it->done.status = VI_ERROR_ABORT;
            ended.push_back(it->done);
        }
        found = found || stays != pending_.end();
        pending_.erase(stays, pending_.end());
        if (!found) return VI_ERROR_INV_JOB_ID;
    }
    // Posted after the guard is gone, so a receiver that calls start or terminate does not block
    // on mutex_.
    for (EventData& e : ended) post_(e);
    return VI_SUCCESS;
}

void AsyncJobs::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closed_ || !pending_.empty(); });
        if (closed_) return;
        Job job = std::move(pending_.front());
        pending_.pop_front();
        running_ = job.done.jobId;
        abortRunning_ = false;
        // The transfer runs unlocked so that start, terminate and close can get in meanwhile; it
        // sees an abort through the atomic flag.
        lock.unlock();
        job.transfer(abortRunning_, job.done);
        if (abortRunning_) job.done.status = VI_ERROR_ABORT;
        lock.lock();
        running_ = VI_NULL;
        if (closed_) return;
        lock.unlock();
        post_(job.done);
        lock.lock();
    }
}

void AsyncJobs::close() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        closed_ = true;
        pending_.clear();
        abortRunning_ = true;
    }
    changed_.notify_all();
    // Joined without the lock, which the worker needs to leave its loop.
    if (worker_.joinable()) worker_.join();
}

}  // namespace visa
