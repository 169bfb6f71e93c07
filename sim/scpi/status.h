// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The IEEE 488.2 status model with the SCPI operation and questionable register groups. The
// registers are plain data; propagate() is the one routine that derives the status byte's summary
// bits from them and decides when the device requests service.

#include <cstdint>
#include <string_view>

#include "scpi/errors.h"

namespace sim::scpi {

// A SCPI status register group. The condition follows the instrument's state; a rising condition
// bit latches its event bit (the positive transition filter passes every bit); the group's summary
// bit in the status byte is set while (event AND enable) is not zero.
struct RegisterGroup {
    std::uint16_t condition = 0;
    std::uint16_t event = 0;
    std::uint16_t enable = 0;
    std::uint8_t summaryBit = 0;

    void setCondition(std::uint16_t value) {
        event |= static_cast<std::uint16_t>(value & ~condition);
        condition = value;
    }
    std::uint16_t takeEvent() {
        const std::uint16_t value = event;
        event = 0;
        return value;
    }
    bool summary() const { return (event & enable) != 0; }
};

namespace stb {
inline constexpr std::uint8_t kErrorQueue = 0x04;    // SCPI: the error queue is not empty
inline constexpr std::uint8_t kQuestionable = 0x08;  // questionable summary
inline constexpr std::uint8_t kMessageAvailable = 0x10;
inline constexpr std::uint8_t kEventSummary = 0x20;
inline constexpr std::uint8_t kRequestService = 0x40;  // RQS in a serial poll, MSS in *STB?
inline constexpr std::uint8_t kOperation = 0x80;       // operation summary
}  // namespace stb

namespace esr {
inline constexpr std::uint8_t kOperationComplete = 0x01;
inline constexpr std::uint8_t kQueryError = 0x04;
inline constexpr std::uint8_t kDeviceError = 0x08;
inline constexpr std::uint8_t kExecutionError = 0x10;
inline constexpr std::uint8_t kCommandError = 0x20;
inline constexpr std::uint8_t kPowerOn = 0x80;
}  // namespace esr

class StatusModel {
  public:
    StatusModel();

    RegisterGroup operation;
    RegisterGroup questionable;
    ErrorQueue errors;
    std::uint8_t eventStatus = esr::kPowerOn;  // a new device has just been powered on
    std::uint8_t eventStatusEnable = 0;
    std::uint8_t serviceRequestEnable = 0;
    bool messageAvailable = false;

    // Queues `error` and sets the event status bit of its class.
    void pushError(Error error, std::string_view info = {});

    // The status byte as *STB? reads it: bit 6 is the master summary status.
    std::uint8_t statusByte() const;
    // The status byte as a serial poll reads it: bit 6 is RQS, which the poll clears.
    std::uint8_t serialPoll();

    // Recomputes the summary bits; true when the device starts requesting service.
    bool propagate();

    // *CLS: event registers and the error queue; enables and conditions stay.
    void clear();
    // STAT:PRES: the SCPI enable registers to their preset value.
    void preset();

  private:
    std::uint8_t summaryBits() const;

    bool requesting_ = false;  // the service request condition holds
    bool rqs_ = false;         // the request has not been polled yet
};

}  // namespace sim::scpi
