// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The bottom layer of the library: a transport moves bytes to and from one device and knows
// nothing of sessions, attributes or formatting. One transport per file (simulated device, test
// device, raw TCP socket, VXI-11), each filling this interface. An operation a transport
// cannot do keeps the default here, which reports it as not supported.
//
// Every member must be safe to call from several threads at once: sessions call their transport
// without holding any lock of theirs, so that a wait for a device never blocks anything else.

#include <visa.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace visa {

using Clock = std::chrono::steady_clock;

class Transport {
  public:
    virtual ~Transport() = default;

    // Sends `bytes`, with END on the last one when `end`, giving up at `deadline`. `written` gets
    // the number accepted.
    virtual ViStatus write(std::string_view bytes, bool end, Clock::time_point deadline,
                           std::size_t& written) = 0;

    // Appends at most `max` bytes of the pending response to `out`, waiting until `deadline` for
    // the first one; `end` tells whether the last byte appended carried END. VI_ERROR_TMO when
    // nothing came in time.
    virtual ViStatus read(std::size_t max, Clock::time_point deadline, std::string& out,
                          bool& end) = 0;

    // Device clear (VXI word-serial clear, GPIB selected device clear).
    virtual ViStatus clear(Clock::time_point /*deadline*/) { return VI_ERROR_NSUP_OPER; }
    // Serial poll.
    virtual ViStatus readStatusByte(Clock::time_point /*deadline*/, ViUInt16& /*stb*/) {
        return VI_ERROR_NSUP_OPER;
    }
    // Software trigger (VXI word-serial trigger, GPIB group execute trigger).
    virtual ViStatus trigger(Clock::time_point /*deadline*/) { return VI_ERROR_NSUP_OPER; }
    // A word-serial command to a VXI message-based device, and the reading of the response it
    // leaves (VI_ERROR_TMO when none comes by `deadline`).
    virtual ViStatus wordSerialCommand(std::uint16_t /*command*/, Clock::time_point /*deadline*/) {
        return VI_ERROR_NSUP_OPER;
    }
    virtual ViStatus wordSerialResponse(Clock::time_point /*deadline*/,
                                        std::uint16_t& /*response*/) {
        return VI_ERROR_NSUP_OPER;
    }
    // 16-bit register access at `offset` from the device's A16 register base; VI_ERROR_BERR when
    // nothing answers there.
    virtual ViStatus readRegister16(std::uint32_t /*offset*/, std::uint16_t& /*value*/) {
        return VI_ERROR_NSUP_OPER;
    }
    virtual ViStatus writeRegister16(std::uint32_t /*offset*/, std::uint16_t /*value*/) {
        return VI_ERROR_NSUP_OPER;
    }
    // The session's I/O protocol (VI_ATTR_IO_PROT). A transport that serves more than the normal
    // protocol takes the others it knows; VI_ERROR_NSUP_ATTR_STATE refuses one.
    virtual ViStatus setIoProtocol(ViUInt16 protocol) {
        return protocol == VI_PROT_NORMAL ? VI_SUCCESS : VI_ERROR_NSUP_ATTR_STATE;
    }
    // A TCP option of the connection (VI_ATTR_TCPIP_NODELAY, VI_ATTR_TCPIP_KEEPALIVE).
    virtual ViStatus setTcpOption(ViAttr /*attribute*/, bool /*on*/) {
        return VI_ERROR_NSUP_ATTR_STATE;
    }
    // The device's own lock, for a device that other hosts share (a VXI-11 link's lock): taken
    // when a session of this process takes its first exclusive lock, and given back with its
    // last. A device that only this process reaches needs none beyond the resource's lock.
    virtual ViStatus lockDevice(Clock::time_point /*deadline*/) { return VI_SUCCESS; }
    virtual ViStatus unlockDevice() { return VI_SUCCESS; }
    // Asks for the device's service requests as calls of `onRequest`, from a thread of the
    // transport, until close(). A transport whose resource reports them to its sessions already
    // (a simulated device) has nothing to do.
    virtual ViStatus enableServiceRequests(std::function<void()> /*onRequest*/,
                                           Clock::time_point /*deadline*/) {
        return VI_SUCCESS;
    }
    // Releases the connection; called once, when the session closes.
    virtual void close() {}
};

// The deadline of a wait of `timeoutMs` milliseconds. VI_TMO_INFINITE gives a deadline so far
// away that it is never reached, while staying safe for any clock arithmetic.
inline Clock::time_point deadlineAfter(ViUInt32 timeoutMs) {
    auto now = Clock::now();
    if (timeoutMs == VI_TMO_INFINITE) return now + std::chrono::hours(24 * 365 * 50);
    return now + std::chrono::milliseconds(timeoutMs);
}

}  // namespace visa
