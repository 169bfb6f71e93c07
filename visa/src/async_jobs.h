// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A session's asynchronous transfers (viReadAsync, viWriteAsync): jobs run one after another,
// in the order they were started, on a thread of the session's own; each ends with an
// I/O-completion event. viTerminate ends a job: one not started yet ends at once, one that runs
// as soon as its transfer notices.

#include "objects.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace visa {

class AsyncJobs {
  public:
    // Does the transfer; `abort` is set when the job is terminated. Returns the completion
    // event's status and count.
    using Transfer = std::function<void(const std::atomic<bool>& abort, EventData& done)>;
    // Where the completion events go.
    using Post = std::function<void(EventData)>;

    explicit AsyncJobs(Post post) : post_(std::move(post)) {}
    ~AsyncJobs() { close(); }
    AsyncJobs(const AsyncJobs&) = delete;
    AsyncJobs& operator=(const AsyncJobs&) = delete;

    // Queues a transfer whose completion event starts as `done`; returns the job's id.
    ViJobId start(EventData done, Transfer transfer);
    // Ends the job `job`, or every job of the session for VI_NULL; VI_ERROR_INV_JOB_ID when no
    // such job is pending.
    ViStatus terminate(ViJobId job);
    // Ends every job and waits for the one that runs; no completion events follow.
    void close();

  private:
    struct Job {
        EventData done;
        Transfer transfer;
    };
    void work();

    Post post_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> pending_;
    ViJobId running_ = VI_NULL;
    std::atomic<bool> abortRunning_{false};
    bool closed_ = false;
    std::thread worker_;
};

}  // namespace visa
