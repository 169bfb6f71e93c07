// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A multimeter that goes wrong once, at a chosen place. It is a scripted test device whose replies
// come from a fresh simulated RX4160A (so every query gets the answer a sound instrument gives),
// with one fault injected on top: a short or failed write, a read that times out, a garbage reply,
// the connection lost halfway through a reply, a failed serial poll or device clear, or a bus
// error at a register of the reading FIFO.

#include <rxvisa/testdevice.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/device.h"

namespace faults {

enum class Fault {
    None,
    ShortWrite,      // the write accepts one byte
    WriteError,      // the write fails with VI_ERROR_IO
    ReadTimeout,     // the read waits for the whole time-out and gets nothing
    GarbageReply,    // the reply is bytes that are no number, name or list
    ConnectionLost,  // half the reply arrives, then the connection is gone
    PollError,       // the serial poll fails with VI_ERROR_IO
    ClearError,      // the device clear fails with VI_ERROR_IO
    RegisterError,   // the register read is a bus error
};

// The fault and the operation it hits: the n-th write, read, reply, poll, clear or register read
// of the call, counted from 1.
struct FaultAt {
    Fault fault = Fault::None;
    unsigned at = 0;
};

const char* describe(Fault fault);

// What a call did on the sound instrument: the operations a fault can hit.
struct Traffic {
    unsigned writes = 0;
    unsigned reads = 0;
    std::vector<std::string> queries;  // the messages that were answered, in order
    std::vector<std::string> replies;  // and their answers
    unsigned polls = 0;
    unsigned clears = 0;
};

class FaultyInstrument {
  public:
    // The instrument is `resource` until destroyed. `setUp` (SCPI or nullptr) goes straight to the
    // simulated instrument first. Its reading FIFO holds two readings.
    FaultyInstrument(const std::string& resource, const char* setUp, FaultAt fault);
    ~FaultyInstrument();
    FaultyInstrument(const FaultyInstrument&) = delete;
    FaultyInstrument& operator=(const FaultyInstrument&) = delete;

    Traffic traffic() const;

    // The garbage a GarbageReply fault answers with.
    static const std::string& garbage();

  private:
    std::optional<std::string> answer(const std::string& message);
    std::optional<std::string> ask(const std::string& query);
    void loseConnectionOnNextRead();
    void scriptFifo(unsigned reads);

    std::string resource_;
    FaultAt fault_;
    std::shared_ptr<rxvisa::TestDevice> device_;
    std::shared_ptr<sim::Device> instrument_;

    mutable std::mutex mutex_;
    unsigned written_ = 0;
    std::vector<std::string> queries_;
    std::vector<std::string> replies_;

    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

// The reads of the reading FIFO's registers when it holds two readings: the status word, the two
// words of each reading and the status word after it.
inline constexpr unsigned kFifoRegisterReads = 7;

}  // namespace faults
