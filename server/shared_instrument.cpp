// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "shared_instrument.h"

#include "futex_word.h"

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
    Errand mine;
    mine.client = client;
    mine.work = &work;
    post(mine);
    // The thread that finds nobody serving the queue serves it. The others sleep until their
    // exchange has run, without taking mutex_ on the way in or out, unless they are nudged to
    // look at the queue themselves.
    bool serve = !serving_.exchange(true);
    if (!serve) {
        await(mine, 0, Clock::time_point::max());
        if (mine.state.load(std::memory_order_acquire) & Errand::kDone) return Wait::Granted;
    }
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (serve) {
            serveQueue(guard, mine);
            serve = false;
        }
        drainInbox();
        std::uint32_t seen = mine.state.load(std::memory_order_acquire);
        if (seen & Errand::kDone) return Wait::Granted;
        if (stopping_) {
            unlink(mine);
            return Wait::Stopped;
        }
        const bool first = first_ == &mine;
        if (first && mayTake(client) && !serving_.exchange(true)) {
            serve = true;
            continue;
        }
        // A hold of another client ends by itself; everything else that frees the instrument
        // nudges the first errand, and a thread serving the queue runs it.
        mine.looksAt = first ? firstLooksAt(mine) : Clock::time_point::max();
        guard.unlock();
        await(mine, seen & ~Errand::kSleeping, mine.looksAt);
        guard.lock();
    }
}

void SharedInstrument::serveQueue(std::unique_lock<std::mutex>& guard, const Errand& mine) {
    // This thread runs the queue, its own exchange first if it is first, while the next one may
    // go: a client of a VXI-11 link waiting for the exchange, a lock, or a failed send ends the
    // batch.
    for (int run = 0; run < kBatch && !stopping_; ++run) {
        if (!first_) drainInbox();
        Errand* next = first_;
        if (!next || !mayTake(next->client)) break;
        first_ = next->next;
        if (!first_) last_ = nullptr;
        take(guard, next->client);
        guard.unlock();
        // Given up without taking the mutex once more for it; the work has left nothing in the
        // device to discard.
        const bool release = (*next->work)();
        guard.lock();
        if (release) exchangeOwner_ = 0;
        if (next != &mine) {
            // Its thread may leave as soon as it sees kDone: the errand is not touched after.
            const void* word = &next->state;
            if (next->state.fetch_or(Errand::kDone, std::memory_order_acq_rel) & Errand::kSleeping)
                futex::wakeOne(word);
        } else {
            next->state.fetch_or(Errand::kDone, std::memory_order_release);
        }
        if (exchangeOwner_ != 0) break;
        if (exchangeWaiters_ > 0) {
            exchangeFree_.notify_one();
            break;
        }
    }
    // An errand that arrived while serving_ was still taken is in the inbox by now (it was
    // posted before it looked at serving_), and the drain below finds it.
    serving_.store(false, std::memory_order_seq_cst);
    drainInbox();
    if (stopping_) {
        wakeErrands();
        return;
    }
    // The first errand's thread looks again when it may go now, or when it sleeps without
    // knowing the end of the hold it waits for. One that only waits for a lock or another
    // client's call to end is nudged by that.
    Errand* first = first_;
    if (first && first != &mine &&
        (mayTake(first->client) || first->looksAt != firstLooksAt(*first)))
        nudge(*first);
}

void SharedInstrument::post(Errand& errand) {
    Errand* head = inbox_.load(std::memory_order_relaxed);
    do {
        errand.next = head;
    } while (!inbox_.compare_exchange_weak(head, &errand, std::memory_order_seq_cst,
                                           std::memory_order_relaxed));
}

void SharedInstrument::drainInbox() {
    Errand* arrived = inbox_.exchange(nullptr, std::memory_order_seq_cst);
    // Newest first: turned round, then put after the queue.
    Errand* oldest = nullptr;
    Errand* newest = arrived;
    while (arrived) {
        Errand* next = arrived->next;
        arrived->next = oldest;
        oldest = arrived;
        arrived = next;
    }
    if (!oldest) return;
    if (last_)
        last_->next = oldest;
    else
        first_ = oldest;
    last_ = newest;
}

void SharedInstrument::unlink(Errand& errand) {
    Errand* before = nullptr;
    for (Errand* e = first_; e; before = e, e = e->next) {
        if (e != &errand) continue;
        (before ? before->next : first_) = e->next;
        if (last_ == e) last_ = before;
        return;
    }
}

Clock::time_point SharedInstrument::firstLooksAt(const Errand& first) const {
    return serving_.load(std::memory_order_seq_cst) || lockedByOther(first.client)
               ? Clock::time_point::max()
               : heldUntil_;
}

void SharedInstrument::await(Errand& errand, std::uint32_t seen, Clock::time_point until) {
    for (;;) {
        std::uint32_t now = errand.state.load(std::memory_order_acquire);
        if ((now & ~Errand::kSleeping) != seen) break;
        if (!(now & Errand::kSleeping)) {
            if (!errand.state.compare_exchange_weak(now, now | Errand::kSleeping,
                                                    std::memory_order_acq_rel))
                continue;
            now |= Errand::kSleeping;
        }
        futex::wait(errand.state, now, until);
        if (until != Clock::time_point::max() && Clock::now() >= until) break;
    }
    errand.state.fetch_and(~Errand::kSleeping, std::memory_order_acq_rel);
}

void SharedInstrument::nudge(Errand& errand) {
    if (errand.state.fetch_add(Errand::kNudge, std::memory_order_acq_rel) & Errand::kSleeping)
        futex::wakeOne(&errand.state);
}

void SharedInstrument::wakeErrands() {
    drainInbox();
    if (stopping_) {
        for (Errand* errand = first_; errand;) {
            Errand* next = errand->next;
            nudge(*errand);
            errand = next;
        }
    } else if (first_) {
        nudge(*first_);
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
    if (!serving_.load(std::memory_order_seq_cst)) wakeErrands();
}

void SharedInstrument::passOnWakeUp() {
    // A waiter that leaves without the exchange may have been the one woken for it.
    if (exchangeOwner_ == 0 && exchangeWaiters_ > 0) exchangeFree_.notify_one();
    if (exchangeOwner_ == 0 && !serving_.load(std::memory_order_seq_cst)) wakeErrands();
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
