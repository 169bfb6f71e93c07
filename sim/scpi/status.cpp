// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/status.h"

namespace sim::scpi {

// Keeps the registers behind the status byte and derives the byte from them on demand. Queued
// errors, register events and the message flag feed summaryBits(), which statusByte() and
// serialPoll() share; bit 6 comes from the live enable mask in the first and from the latched rqs_
// in the second. The latch changes only in propagate() and serialPoll(), so a register change
// reaches it when one of them next runs.
StatusModel::StatusModel() {
    operation.summaryBit = stb::kOperation;
    questionable.summaryBit = stb::kQuestionable;
}

void StatusModel::pushError(Error error, std::string_view info) {
    const int code = static_cast<int>(error);
    // The hundreds band picks the bit: -113 sets kCommandError, -410 sets kQueryError, and a code
    // outside -100 to -499 is queued without setting one.
    if (code <= -100 && code > -200) {
        eventStatus |= esr::kCommandError;
    } else if (code <= -200 && code > -300) {
        eventStatus |= esr::kExecutionError;
    } else if (code <= -300 && code > -400) {
        eventStatus |= esr::kDeviceError;
    } else if (code <= -400 && code > -500) {
        eventStatus |= esr::kQueryError;
    }
    errors.push(error, info);
}

std::uint8_t StatusModel::summaryBits() const {
    std::uint8_t bits = 0;
    if (!errors.empty()) bits |= stb::kErrorQueue;
    if (messageAvailable) bits |= stb::kMessageAvailable;
    if (eventStatus & eventStatusEnable) bits |= stb::kEventSummary;
    for (const RegisterGroup* group : {&operation, &questionable}) {
        if (group->summary()) bits |= group->summaryBit;
    }
    return bits;
}

std::uint8_t StatusModel::statusByte() const {
    const std::uint8_t bits = summaryBits();
    const bool masterSummary = (bits & serviceRequestEnable & ~stb::kRequestService) != 0;
    return static_cast<std::uint8_t>(bits | (masterSummary ? stb::kRequestService : 0));
}

std::uint8_t StatusModel::serialPoll() {
    propagate();
    const std::uint8_t value =
        static_cast<std::uint8_t>(summaryBits() | (rqs_ ? stb::kRequestService : 0));
    rqs_ = false;
    return value;
}

bool StatusModel::propagate() {
    const bool condition = (summaryBits() & serviceRequestEnable & ~stb::kRequestService) != 0;
    // Only a step from false to true latches a request. After a poll has cleared rqs_, a condition
    // that still holds does not request again until it has dropped and risen.
    const bool rising = condition && !requesting_;
    requesting_ = condition;
    if (rising) rqs_ = true;
    if (!condition) rqs_ = false;
    return rising;
}

void StatusModel::clear() {
    eventStatus = 0;
    operation.event = 0;
    questionable.event = 0;
    errors.clear();
}

void StatusModel::preset() {
    operation.enable = 0;
    questionable.enable = 0;
}

}  // namespace sim::scpi
