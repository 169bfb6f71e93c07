// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The two locks of a session in one atomic word: its state lock (lock and unlock, so that it
// serves std::lock_guard and std::unique_lock) and its operation lock, held for a whole I/O
// operation. Nearly every I/O call takes both at once and, when it has not waited for the device,
// lets both go at once: one compare-and-swap and one exchange while nobody else wants either.
// A thread that finds a lock it wants taken marks the word as waited for and sleeps in the kernel
// until the word changes; a release that finds the mark clears it and wakes every sleeper, and
// each looks again (marking the word again if it still has to wait). Nothing waits on a condition
// with either held: a wait for an event or a lock has a mutex and a condition variable of its own.

#include <atomic>
#include <mutex>

namespace visa {

class SessionLocks {
  public:
    void lock() { take(kState); }
    void unlock() { give(kState); }
    void lockOperation() { take(kOperation); }
    void unlockOperation() { give(kOperation); }
    void lockBoth() { take(kState | kOperation); }
    // By the holder of both: nobody else can have changed the word but to mark it.
    void unlockBoth() {
        if (word_.exchange(0, std::memory_order_release) & kWaited) [[unlikely]]
            word_.notify_all();
    }

  private:
    static constexpr unsigned kState = 1;
    static constexpr unsigned kOperation = 2;
    static constexpr unsigned kWaited = 4;

    void take(unsigned locks) {
        unsigned seen = 0;
        if (!word_.compare_exchange_strong(seen, locks, std::memory_order_acquire,
                                           std::memory_order_relaxed)) [[unlikely]]
            wait(locks, seen);
    }
    // Subtracts the locks it holds (one atomic add); a mark found is cleared before the wake, so a
    // thread that marks the word in between is woken too.
    void give(unsigned locks) {
        if (word_.fetch_sub(locks, std::memory_order_release) & kWaited) [[unlikely]] {
            word_.fetch_and(~kWaited, std::memory_order_relaxed);
            word_.notify_all();
        }
    }
    void wait(unsigned locks, unsigned seen) {
        for (;;) {
            if ((seen & locks) == 0) {
                if (word_.compare_exchange_weak(seen, seen | locks, std::memory_order_acquire,
                                                std::memory_order_relaxed))
                    return;
                continue;
            }
            // Marked before sleeping, so that the holder's release wakes this thread; a release
            // between the mark and the sleep changes the word, and the sleep returns at once.
            if ((seen & kWaited) == 0 &&
                !word_.compare_exchange_weak(seen, seen | kWaited, std::memory_order_relaxed,
                                             std::memory_order_relaxed))
                continue;
            word_.wait(seen | kWaited, std::memory_order_relaxed);
            seen = word_.load(std::memory_order_relaxed);
        }
    }

    std::atomic<unsigned> word_{0};
};

// The operation lock of a session for a scope; with std::adopt_lock, one that lockBoth took.
class OperationLock {
  public:
    explicit OperationLock(SessionLocks& locks) : locks_(locks) { locks_.lockOperation(); }
    OperationLock(SessionLocks& locks, std::adopt_lock_t) : locks_(locks) {}
    ~OperationLock() { locks_.unlockOperation(); }
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

  private:
    SessionLocks& locks_;
};

}  // namespace visa
