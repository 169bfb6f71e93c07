// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A 32-bit word one thread sleeps on until another changes it: the kernel's futex, private to
// the process. A hand-over from one thread to another then costs the one wake-up and nothing
// else, where a condition variable makes the woken thread take its mutex again, against the
// thread that woke it.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sim::server::futex {

// Sleeps while `word` holds `expected`, until `until` at the latest. Returns at a wake-up, a
// change, the deadline or a signal alike: the caller looks at the word again.
void wait(std::atomic<std::uint32_t>& word, std::uint32_t expected,
          std::chrono::steady_clock::time_point until);

// Wakes one thread sleeping on the word at `address`. Only the address is used, never what is
// there: the word's owner may be gone once it has seen the change that preceded the wake-up.
void wakeOne(const void* address);

}  // namespace sim::server::futex
