// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A simulated device of a VXI system, as the I/O library sees it: a message-based servant that
// takes program messages, returns response messages, answers a serial poll, obeys a device clear
// and a bus trigger, and exposes 16-bit registers in A16 space. The I/O library adapts this
// interface to the VISA API; nothing here knows VISA.
//
// Every member is thread-safe: several sessions (and, for the server, several connections) may
// reach one device at once. Waits never poll: a read blocks on the device's own condition
// variable until a response byte exists, the device's clock says one will, or the deadline passes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace sim {

using Clock = std::chrono::steady_clock;

// What the device reports of itself in its VXI configuration registers and to the resource
// manager. The identification registers hold the full 16-bit words, upper 4 bits included, as a
// real device reports them; consumers that compare identities mask the low 12 bits.
struct VxiIdentity {
    std::uint16_t manufacturerId = 0;  // ID register (offset 0)
    std::uint16_t modelCode = 0;       // device type register (offset 2)
    std::string manufacturerName;
    std::string modelName;
    std::int16_t slot = -1;
    std::int16_t logicalAddress = -1;
};

struct ReadResult {
    enum class Status {
        Ok,       // `data` holds at least one byte
        Timeout,  // nothing arrived before the deadline; `data` is empty
    };
    Status status = Status::Ok;
    std::string data;
    bool end = false;  // the last byte of `data` carried END (the response message is complete)
};

class Device {
  public:
    virtual ~Device() = default;

    virtual const VxiIdentity& identity() const = 0;

    // Delivers bytes to the device's input buffer. `end` is true when the last byte carries END;
    // the device parses and executes a program message once its END (or a terminating line feed
    // with END) has arrived.
    virtual void write(std::string_view bytes, bool end) = 0;

    // Takes at most `max` bytes of the pending response message, waiting until `deadline` for the
    // first byte. A response is taken in pieces by successive reads; `end` marks its last byte.
    virtual ReadResult read(std::size_t max, Clock::time_point deadline) = 0;

    // Whether a response message is waiting or on its way (a query received and not yet
    // answered). Changes nothing: unlike a read, it raises no "Query UNTERMINATED". A transport
    // without reads of its own (a raw socket) forwards responses only while this is true.
    virtual bool responsePending() = 0;

    // The IEEE 488.2 status byte as a serial poll returns it (bit 6 is RQS, cleared by the poll).
    virtual std::uint8_t serialPoll() = 0;

    // Device clear: empties the input buffer and output queue and resets the message exchange.
    virtual void deviceClear() = 0;

    // A bus trigger (word-serial trigger, the group execute trigger).
    virtual void trigger() = 0;

    // Word-serial protocol: a command word written to the device's data-low register, and the
    // response the device then leaves in it (Byte Request, Read STB, Read Protocol, Read
    // Protocol Error). A command the device does not take records an unsupported-command
    // protocol error and is refused; a query while the response of the last one has not been
    // read records a multiple-query error. A response is read once; the byte of a Byte Request
    // is waited for until `deadline`, and reading a response that no command asked for times out
    // at once.
    enum class WordSerialStatus { Ok, Unsupported, ResponsePending, Timeout };
    virtual WordSerialStatus wordSerialCommand(std::uint16_t command,
                                               Clock::time_point deadline) = 0;
    virtual WordSerialStatus wordSerialResponse(Clock::time_point deadline,
                                                std::uint16_t& response) = 0;

    // 16-bit register access at `offset` from the device's A16 register base. False when the
    // device has no register there (a bus error on real hardware).
    virtual bool readRegister16(std::uint32_t offset, std::uint16_t& value) = 0;
    virtual bool writeRegister16(std::uint32_t offset, std::uint16_t value) = 0;

    // Asked by a server before it delivers a program message from a connection: true when the
    // device's configured faults drop the connection now (the message is then not delivered).
    virtual bool dropsConnection() { return false; }

    // Called, from whichever thread made the device assert it, each time the device raises a
    // service request. An empty function removes the handler.
    virtual void setServiceRequestHandler(std::function<void()> handler) = 0;
};

// One resource of the system description: the device kind ("rx4160", "controller") and its
// key=value settings as written. Keys every kind takes: slot, la, manf, model (numbers in
// decimal or 0x hexadecimal). A kind may take further keys of its own.
struct DeviceConfig {
    std::string kind;
    std::int16_t logicalAddress = -1;
    std::map<std::string, std::string> options;
};

// Builds a device of the configured kind. On an unknown kind, key or malformed value returns
// nullptr and puts a one-line reason into `error`.
std::shared_ptr<Device> createDevice(const DeviceConfig& config, std::string& error);

}  // namespace sim
