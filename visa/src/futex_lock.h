// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A mutex of one atomic word, for the locks every VISA call takes (a session's state and its I/O
// operation). Almost always nobody else wants it, so taking and releasing it is one atomic
// instruction each, inline; a thread that finds it taken sleeps in the kernel until it is
// released (the three-state futex mutex: 0 free, 1 taken, 2 taken with a thread waiting).
// Nothing waits on a condition with it held: a wait for an event or a lock has a mutex and a
// condition variable of its own.

#include <atomic>

namespace visa {

class FutexLock {
  public:
    void lock() {
        int expected = 0;
        if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) [[unlikely]]
            wait();
    }
    void unlock() {
        if (state_.exchange(0, std::memory_order_release) == 2) [[unlikely]]
            state_.notify_one();
    }

  private:
    void wait() {
        // Marked as waited for before sleeping, so that the holder's unlock wakes someone.
        while (state_.exchange(2, std::memory_order_acquire) != 0)
            state_.wait(2, std::memory_order_relaxed);
    }

    std::atomic<int> state_{0};
};

}  // namespace visa
