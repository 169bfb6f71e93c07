// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "shared_instrument.h"

#include <algorithm>
#include <atomic>

namespace sim::server {

ClientId newClientId() {
    static std::atomic<ClientId> next{1};
    return next++;
}

SharedInstrument::SharedInstrument(std::string deviceName, std::string resourceName,
                                   std::shared_ptr<sim::Device> device)
    : deviceName_(std::move(deviceName)),
      resourceName_(std::move(resourceName)),
      device_(std::move(device)) {}

SharedInstrument::Wait SharedInstrument::acquire(ClientId client, Clock::time_point lockDeadline,
                                                 Clock::time_point exchangeDeadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (stopping_) return Wait::Stopped;
        const auto now = Clock::now();
        if (lockedByOther(client)) {
            // The lock's holder may be among the waiters for the exchange.
            passOnWakeUp();
            if (now >= lockDeadline) return Wait::Locked;
            changed_.wait_until(guard, lockDeadline);
            continue;
        }
        if (exchangeOwner_ != 0 && exchangeOwner_ != client && heldUntil_ > now) {
            if (now >= exchangeDeadline) {
                passOnWakeUp();
                return Wait::Timeout;
            }
            ++exchangeWaiters_;
            exchangeFree_.wait_until(guard, std::min(exchangeDeadline, heldUntil_));
            --exchangeWaiters_;
            continue;
        }
        take(guard, client);
        return Wait::Granted;
    }
}

void SharedInstrument::take(std::unique_lock<std::mutex>& guard, ClientId client) {
    // Free, this client's own, or held past its time by a client that did not come back for its
    // reply: that reply is nobody else's, so it goes first.
    const bool takenOver = exchangeOwner_ != 0 && exchangeOwner_ != client;
    exchangeOwner_ = client;
    heldUntil_ = Clock::time_point::max();
    if (takenOver) {
        guard.unlock();
        discardResponse();
        guard.lock();
    }
}

SharedInstrument::Wait SharedInstrument::exchange(ClientId client,
                                                  const std::function<bool()>& work) {
    std::unique_lock<std::mutex> guard(mutex_);
    Errand mine;
    mine.client = client;
    mine.work = &work;
    errands_.push_back(&mine);
    for (;;) {
        if (mine.done) return Wait::Granted;
        if (stopping_) {
            errands_.erase(std::find(errands_.begin(), errands_.end(), &mine));
            return Wait::Stopped;
        }
        const bool first = errands_.front() == &mine;
        if (first && !serving_ && mayTake(client, Clock::now())) break;
        // A hold of another client ends by itself; everything else that frees the instrument
        // wakes the first errand.
        if (first && !serving_ && !lockedByOther(client) && heldUntil_ != Clock::time_point::max())
            mine.wake.wait_until(guard, heldUntil_);
        else
            mine.wake.wait(guard);
    }
    // This thread runs the queue, its own exchange first, while the next one may go: a client
    // of a VXI-11 link waiting for the exchange, a lock, or a failed send ends the batch.
    serving_ = true;
    for (int run = 0; run < kBatch && !errands_.empty() && !stopping_; ++run) {
        Errand* next = errands_.front();
        if (!mayTake(next->client, Clock::now())) break;
        errands_.pop_front();
        take(guard, next->client);
        guard.unlock();
        // Given up as releaseExchange does, without taking the mutex once more for it.
        const bool release = (*next->work)();
        if (release) discardResponse();
        guard.lock();
        if (release) exchangeOwner_ = 0;
        next->done = true;
        if (next != &mine) next->wake.notify_one();
        if (exchangeOwner_ != 0) break;
        if (exchangeWaiters_ > 0) {
            exchangeFree_.notify_one();
            break;
        }
    }
    serving_ = false;
    wakeErrands();
    return mine.done ? Wait::Granted : Wait::Stopped;
}

void SharedInstrument::wakeErrands() {
    if (stopping_) {
        for (Errand* errand : errands_) errand->wake.notify_one();
    } else if (!errands_.empty()) {
        errands_.front()->wake.notify_one();
    }
}

void SharedInstrument::holdExchange(ClientId client, Clock::time_point until) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exchangeOwner_ != client) return;
    heldUntil_ = until;
    // Every waiter's wait now ends at the hold's end instead.
    exchangeFree_.notify_all();
    wakeErrands();
}

void SharedInstrument::releaseExchange(ClientId client) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (exchangeOwner_ != client) return;
        // Nobody takes the exchange meanwhile: it is this client's until it is given up below.
        heldUntil_ = Clock::time_point::max();
    }
    discardResponse();
    std::lock_guard<std::mutex> guard(mutex_);
    exchangeOwner_ = 0;
    // One waiter is enough: whoever takes the exchange wakes the next when it gives it up.
    if (exchangeWaiters_ > 0) exchangeFree_.notify_one();
    if (!serving_) wakeErrands();
}

void SharedInstrument::passOnWakeUp() {
    // A waiter that leaves without the exchange may have been the one woken for it.
    if (exchangeOwner_ == 0 && exchangeWaiters_ > 0) exchangeFree_.notify_one();
    if (exchangeOwner_ == 0 && !serving_) wakeErrands();
}

bool SharedInstrument::ownsExchange(ClientId client) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return exchangeOwner_ == client;
}

void SharedInstrument::discardResponse() {
    // What is there already is read out and dropped, which leaves the rest of the device's
    // state alone; a response still being made (a measurement waiting for its trigger) can only
    // be ended by a clear. The count bounds the loop against a device that never ends.
    for (int chunk = 0; device_->responsePending(); ++chunk) {
        ReadResult r = chunk < 64 ? device_->read(1 << 16, Clock::now()) : ReadResult{};
        if (r.data.empty()) {
            device_->deviceClear();
            return;
        }
    }
}

void SharedInstrument::clear() {
    device_->deviceClear();
    std::lock_guard<std::mutex> guard(mutex_);
    ++clears_;
    // A held exchange has nothing left to wait for; one in a call ends when the call sees the
    // clear.
    if (heldUntil_ != Clock::time_point::max()) {
        exchangeOwner_ = 0;
        heldUntil_ = Clock::time_point::max();
    }
    changed_.notify_all();
    exchangeFree_.notify_all();
    wakeErrands();
}

std::uint64_t SharedInstrument::clears() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return clears_;
}

bool SharedInstrument::waitForClear(std::uint64_t seen, Clock::time_point until) {
    std::unique_lock<std::mutex> guard(mutex_);
    return changed_.wait_until(guard, until, [&] { return stopping_ || clears_ != seen; });
}

SharedInstrument::Wait SharedInstrument::waitUnlocked(ClientId client, Clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (stopping_) return Wait::Stopped;
        if (!lockedByOther(client)) return Wait::Granted;
        if (Clock::now() >= deadline) return Wait::Locked;
        changed_.wait_until(guard, deadline);
    }
}

SharedInstrument::Wait SharedInstrument::lock(ClientId client, Clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (stopping_) return Wait::Stopped;
        if (lockOwner_ == 0 || lockOwner_ == client) {
            lockOwner_ = client;
            return Wait::Granted;
        }
        if (Clock::now() >= deadline) return Wait::Locked;
        changed_.wait_until(guard, deadline);
    }
}

bool SharedInstrument::unlock(ClientId client) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (lockOwner_ != client || client == 0) return false;
    lockOwner_ = 0;
    changed_.notify_all();
    wakeErrands();
    return true;
}

void SharedInstrument::release(ClientId client) {
    releaseExchange(client);
    std::lock_guard<std::mutex> guard(mutex_);
    if (lockOwner_ == client) lockOwner_ = 0;
    changed_.notify_all();
    // Waiters for the exchange that were kept out by the lock may go on now.
    exchangeFree_.notify_all();
    wakeErrands();
}

void SharedInstrument::stop() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    changed_.notify_all();
    exchangeFree_.notify_all();
    wakeErrands();
}

bool SharedInstrument::stopping() const { return stopping_.load(std::memory_order_relaxed); }

}  // namespace sim::server
