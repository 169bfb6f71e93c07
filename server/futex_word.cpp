// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "futex_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace sim::server::futex {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a futex is a plain 32-bit word");

void wait(std::atomic<std::uint32_t>& word, std::uint32_t expected,
          std::chrono::steady_clock::time_point until) {
    // The steady clock is CLOCK_MONOTONIC, the clock FUTEX_WAIT_BITSET takes an absolute
    // deadline on; max() waits without one.
    timespec deadline{};
    const timespec* at = nullptr;
    if (until != std::chrono::steady_clock::time_point::max()) {
        const auto since = until.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        deadline.tv_sec = static_cast<std::time_t>(seconds.count());
        deadline.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
        at = &deadline;
    }
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word),
              FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected, at, nullptr,
              FUTEX_BITSET_MATCH_ANY);
}

void wakeOne(const void* address) {
    ::syscall(SYS_futex, address, FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

}  // namespace sim::server::futex
