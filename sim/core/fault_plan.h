// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The faults a simulated device commits on purpose, so that programs can be tested against an
// instrument that misbehaves: replies delayed, lost, cut short or garbled, errors in the queue,
// the connection dropped, a failing self-test, an overflowing reading FIFO. Each is one key of
// the device's line in the system description (sim/README.md has the forms):
//
//     fault_no_reply=after=3   fault_delay=prob=0.1,seconds=0.5   fault_error=at=2,code=-310
//
// A fault strikes on one of its occasions (a response, a program message, a self-test, a
// reading) chosen by its trigger: the first after N program messages, the first at or after a
// device time, or each with a probability drawn from the device's seed, so that the same seed
// and the same traffic fail the same way. Not thread-safe: the device's lock guards it.

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/options.h"

namespace sim {

enum class FaultKind {
    ReplyDelay,       // the response is held for a time
    ReplyLost,        // the response is never sent
    ReplyShort,       // only the first half of the response is sent, without its line feed
    ReplyGarbage,     // the response's bytes are replaced by garbage of the same length
    QueuedError,      // an error enters the error queue
    ConnectionDrop,   // a server closes the connection instead of delivering the message
    SelfTestFailure,  // *TST? fails
    FifoOverflow,     // the reading FIFO takes no more readings until it is emptied
};

struct Fault {
    FaultKind kind = FaultKind::ReplyLost;
    enum class Trigger { After, At, Probability } trigger = Trigger::After;
    std::uint64_t afterMessages = 0;
    std::chrono::nanoseconds at{0};
    double probability = 0;
    std::uint64_t times = 1;  // how often it strikes at most; 0 is without limit
    double seconds = 0;       // ReplyDelay
    int code = 0;             // QueuedError: the SCPI error number
    int result = 0;           // SelfTestFailure: what *TST? answers
    std::uint64_t struck = 0;
};

class FaultPlan {
  public:
    // Reads the fault keys from `reader`; the probabilities draw from a generator seeded with
    // `seed`. False (the reason is in the reader) for a malformed fault.
    bool read(OptionReader& reader, std::uint64_t seed);
    bool empty() const { return faults_.empty(); }

    // The fault of `kind` when it strikes on this occasion, at device time `now`, the device
    // having received `messages` program messages (the one on its way included); else null.
    const Fault* strike(FaultKind kind, std::chrono::nanoseconds now, std::uint64_t messages);

    // `size` bytes of garbage: printable, no digits, never a valid reply.
    std::string garbage(std::size_t size);

  private:
    std::vector<Fault> faults_;
    std::mt19937_64 random_;
};

}  // namespace sim
