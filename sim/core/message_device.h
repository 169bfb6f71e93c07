// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The part every simulated message-based device shares: the Device interface over a SCPI
// engine, one lock for everything, the condition variable that readers wait on, the VXI
// configuration registers, the service request, and the record of received messages.
//
// A device's state is computed from its clock whenever it is touched (catchUp), so nothing runs
// on its own, with one exception: while a service request handler is installed, a thread waits
// for the device's next state change so that a request raised by it (say a measurement that
// completes with nobody asking) reaches the handler in time.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/device_clock.h"
#include "core/fault_plan.h"
#include "scpi/engine.h"
#include "sim/device.h"

namespace sim {

class MessageDevice : public Device {
  public:
    MessageDevice(VxiIdentity identity, std::size_t recordLimit);
    ~MessageDevice() override;

    const VxiIdentity& identity() const override { return identity_; }
    void write(std::string_view bytes, bool end) override;
    ReadResult read(std::size_t max, Clock::time_point deadline) override;
    bool responsePending() override;
    std::uint8_t serialPoll() override;
    void deviceClear() override;
    void trigger() override;
    WordSerialStatus wordSerialCommand(std::uint16_t command, Clock::time_point deadline) override;
    WordSerialStatus wordSerialResponse(Clock::time_point deadline,
                                        std::uint16_t& response) override;
    bool readRegister16(std::uint32_t offset, std::uint16_t& value) override;
    bool writeRegister16(std::uint32_t offset, std::uint16_t value) override;
    void setServiceRequestHandler(std::function<void()> handler) override;
    bool dropsConnection() override;

    // The program messages received, oldest first, with security codes masked; at most the
    // record limit given at construction (0 keeps none), each cut to kRecordedBytes.
    std::vector<std::string> received() const;
    static constexpr std::size_t kRecordedBytes = 4096;

    // The header patterns the device's command table answers.
    std::vector<std::string> commandPatterns() const;

    // The VXI status register (offset 4): Passed and Ready set.
    static constexpr std::uint16_t kStatusRegister = 0x000C;

    // Word-serial command words and responses this device knows.
    static constexpr std::uint16_t kByteAvailable = 0xBC00;  // | byte; 0x0100 added with END
    static constexpr std::uint16_t kByteRequest = 0xDEFF;
    static constexpr std::uint16_t kClear = 0xFFFF;
    static constexpr std::uint16_t kTrigger = 0xEDFF;
    static constexpr std::uint16_t kReadStb = 0xCFFF;
    static constexpr std::uint16_t kReadProtocol = 0xDFFF;
    static constexpr std::uint16_t kReadProtocolError = 0xCDFF;
    // The answer to Read Protocol: the message-based servant's protocol bits, active low, with
    // those of IEEE 488.2, IEEE 488 and the Trigger command cleared.
    static constexpr std::uint16_t kProtocolResponse = 0xFFF8;
    // Protocol errors (Read Protocol Error answers the last one and forgets it).
    static constexpr std::uint16_t kNoProtocolError = 0xFFFF;
    static constexpr std::uint16_t kUnsupportedCommand = 0xFFFC;
    static constexpr std::uint16_t kMultipleQuery = 0xFFFD;

  protected:
    // Everything a public operation does under the device lock: it brings the device up to the
    // present first and, when it ends, propagates the status, wakes waiting readers and calls the
    // service request handler (outside the lock) if the device started requesting service.
    class Transaction {
      public:
        explicit Transaction(MessageDevice& device);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        std::unique_lock<std::mutex>& lock() { return lock_; }

      private:
        MessageDevice& device_;
        std::unique_lock<std::mutex> lock_;
        // The time of the device's next change when the operation began, looked up only while
        // the service-request watcher waits for it.
        Clock::time_point nextChange_;
    };

    // The subclass builds the engine (it is the engine's scpi::Instrument) and hands it over
    // in its constructor.
    void attachEngine(scpi::Engine& engine);
    scpi::Engine& engine() { return *engine_; }
    // The subclass hands over its faults and the clock they are timed by, in its constructor.
    void attachFaults(FaultPlan& faults, const DeviceClock& clock);
    // The fault of `kind` that strikes on this occasion, else null. Called with the lock held.
    const Fault* strikeFault(FaultKind kind);
    // Subclasses call this first in their destructor, so that the service-request thread no
    // longer calls into them.
    void shutdown();

    // Hooks, called with the lock held.
    // Brings the device's state to the present moment; the default resumes held commands.
    virtual void catchUp();
    // The real time of the device's next state change that nobody has to ask for.
    virtual Clock::time_point nextChange() { return Clock::time_point::max(); }
    // A bus trigger (word-serial trigger or group execute trigger).
    virtual void onBusTrigger();
    virtual bool readDeviceRegister(std::uint32_t offset, std::uint16_t& value);
    virtual bool writeDeviceRegister(std::uint32_t offset, std::uint16_t value);

  private:
    // What a reply fault does to the response being read.
    struct FaultedReply {
        bool decided = false;  // the response has been looked at
        const Fault* fault = nullptr;
        DeviceClock::Duration heldUntil{0};  // a delayed response
        std::string whole;  // a response to cut short or garble, gathered until its END
        std::string data;   // what is left to hand out of one cut short or garbled
    };
    void watchServiceRequests();
    // Takes a newly available response under a reply fault; false while it is held back.
    bool takeFaultedReply();

    VxiIdentity identity_;
    scpi::Engine* engine_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t waitingReaders_ = 0;
    std::function<void()> serviceRequestHandler_;
    std::thread watcher_;
    bool stopping_ = false;
    // The word-serial response waiting in the data-low register, and whether a Byte Request
    // waits for its byte.
    std::uint16_t response_ = 0;
    bool responseReady_ = false;
    bool byteRequested_ = false;
    std::uint16_t protocolError_ = kNoProtocolError;
    std::size_t recordLimit_;
    std::deque<std::string> record_;
    FaultPlan* faults_ = nullptr;
    const DeviceClock* clock_ = nullptr;
    std::uint64_t messages_ = 0;  // program messages received
    FaultedReply reply_;
};

}  // namespace sim
