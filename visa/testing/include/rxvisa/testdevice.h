// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Devices that tests put into the VISA library themselves. A test device registered for a
// resource name is found by viFindRsrc, opened by viOpen and described by viGetAttribute exactly
// like a simulated device of the system description (it replaces one of the same name while it is
// registered). It answers from a script, records every message written to it, and injects the
// faults that a real bus or instrument produces, so that a client's handling of an exact reply or
// a failure can be proved.
//
// Typical use:
//
//     auto dev = std::make_shared<rxvisa::TestDevice>();
//     dev->setReplyFunction([](const std::string& msg) -> std::optional<std::string> {
//         if (msg == "*ESR?") return "+0\n";
//         return std::nullopt;  // not a query: no response
//     });
//     dev->queueReply("+1.25E+00\n");
//     rxvisa::registerTestDevice("VXI0::24::INSTR", dev);
//     ... open the session and run the code under test ...
//     EXPECT_EQ(dev->messages(), (std::vector<std::string>{"MEAS:VOLT:DC?\n", "*ESR?"}));
//     rxvisa::unregisterTestDevice("VXI0::24::INSTR");
//
// Every member is thread-safe. Reads wait on a condition variable, never by polling: a read with
// nothing to answer blocks until a reply is queued or the session's time-out passes.
//
// This interface is for the project's own tests and benchmarks (CMake target rxvisa_testing). The
// library exports it under the symbol version RXVISA_TESTING_1, apart from the VISA functions
// (RXVISA_1); it is not installed, and its version changes when it changes incompatibly.

#include <sim/device.h>
#include <visatype.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rxvisa {

// What the device reports to the resource manager and in its VXI configuration registers, as a
// simulated device does (full 16-bit ID and device type words, upper 4 bits included). A logical
// address of -1 takes the one in the resource name.
using TestDeviceIdentity = sim::VxiIdentity;

// One operation of a device that a fault can be injected into.
enum class TestOperation { Write, Read, ReadStatusByte, Clear, Trigger };

class TestDevice {
  public:
    explicit TestDevice(TestDeviceIdentity identity = {});
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;
    ~TestDevice();

    const TestDeviceIdentity& identity() const { return identity_; }

    // --- Scripted replies ---------------------------------------------------------------------
    // Replies form one queue of response messages, read in order. A read takes at most the
    // asked number of bytes of the first response; END comes with its last byte when `end` is
    // true (a reply queued with end = false runs into the next one, as an instrument that never
    // ends its message would).
    void queueReply(std::string reply, bool end = true);

    // Called with each complete program message (the bytes up to a write that carried END); a
    // returned text is queued as the reply, std::nullopt queues nothing. Replaces any earlier
    // function; an empty function removes it. It runs without the device's lock held.
    using ReplyFunction = std::function<std::optional<std::string>(const std::string& message)>;
    void setReplyFunction(ReplyFunction function);

    // A device clear (viClear) drops the replies made by the reply function and a reply read in
    // part, as an instrument empties its output queue; replies queued with queueReply for later
    // stay queued.

    // Responses queued and not yet read completely.
    std::size_t pendingReplies() const;

    // --- Recording ----------------------------------------------------------------------------
    // Every complete program message written, in order, exactly as received (a partial write
    // records only the bytes accepted).
    std::vector<std::string> messages() const;
    // Bytes written since the last END, not yet a complete message.
    std::string partialMessage() const;
    void clearMessages();

    // How often each operation reached the device (including the ones that failed by a fault).
    unsigned clearCount() const;
    unsigned triggerCount() const;
    unsigned statusByteReads() const;
    unsigned readCount() const;

    // --- Status byte and service requests ----------------------------------------------------
    // The value a serial poll returns. A poll clears the RQS bit (bit 6) of the stored value, as
    // IEEE 488.2 devices do.
    void setStatusByte(std::uint8_t value);
    // Asserts a service request: sessions with VI_EVENT_SERVICE_REQ enabled get an event.
    void raiseServiceRequest();

    // --- Registers (A16 space, 16-bit words at even offsets) ---------------------------------
    // Words returned by successive reads at `offset`, one each; when the queue of an offset runs
    // empty the fixed value applies, and without one a read is a bus error (VI_ERROR_BERR).
    // Offsets 0 and 2 start with the identity's ID and device type words.
    void queueRegister16(std::uint32_t offset, std::vector<std::uint16_t> words);
    void setRegister16(std::uint32_t offset, std::uint16_t value);
    // Writes through viOut16 and friends, in order: (offset, value).
    std::vector<std::pair<std::uint32_t, std::uint16_t>> registerWrites() const;

    // --- Faults -------------------------------------------------------------------------------
    // The next call of `operation` fails with `status` (a negative VISA status, e.g. VI_ERROR_IO)
    // and has no effect on the device. Several queued faults of one operation apply in order.
    void failNext(TestOperation operation, ViStatus status);
    // The next write accepts only `acceptedBytes` bytes and reports success with that count.
    void shortNextWrite(std::size_t acceptedBytes);
    // The k-th read from now (k = 1 is the next) times out: it waits for the whole time-out and
    // returns nothing, leaving the reply queue as it was.
    void timeoutAtRead(unsigned k);
    // Breaks the connection: every later operation of every session fails with
    // VI_ERROR_CONN_LOST, and waiting reads end at once.
    void disconnect();

    // The device behind the library's transport; not for tests.
    struct State;
    State& state() { return *state_; }

  private:
    TestDeviceIdentity identity_;
    std::unique_ptr<State> state_;
};

// Makes `device` the resource `resourceName` (any valid VISA resource name, matched
// case-insensitively after canonical formatting) until it is unregistered. Sessions opened before
// keep the device they opened. Returns VI_SUCCESS, or VI_ERROR_INV_RSRC_NAME for a name that does
// not parse, or VI_ERROR_INV_PARAMETER for a null device.
ViStatus registerTestDevice(const std::string& resourceName, std::shared_ptr<TestDevice> device);
// Removes a registered test device; a simulated device of that name becomes visible again.
void unregisterTestDevice(const std::string& resourceName);

// The simulated device of the system description behind `resourceName`, for tests that drive
// the simulator's own controls; nullptr when the name is not a simulated resource (or the system
// description is bad). Loads the system description if no resource manager has yet.
std::shared_ptr<sim::Device> simulatedDevice(const std::string& resourceName);

// Reads the system description again (RXVISA_SYSTEM or the built-in system) and makes fresh
// devices for every resource. Open sessions keep the devices they have. Returns VI_SUCCESS or
// VI_ERROR_INV_SETUP (with the reason on standard error), as viOpenDefaultRM would.
ViStatus resetSimulatedSystem();

}  // namespace rxvisa
