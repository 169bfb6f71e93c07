// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <string>

#include "scpi/errors.h"
#include "scpi/status.h"

namespace {

using sim::scpi::Error;
using sim::scpi::ErrorQueue;
using sim::scpi::StatusModel;
namespace esr = sim::scpi::esr;
namespace stb = sim::scpi::stb;

// Tests the error queue and the status registers that summarise it, without an engine around them.
// An error pushed into the status model sets an event bit by its class; enabled events combine
// into the status byte, and that byte can raise a service request. The tests set fields directly
// where they need a known start, so each rule is seen alone.
TEST(ScpiErrorQueue, FullQueueEndsInQueueOverflowAndKeepsTheOldest) {
    ErrorQueue queue;
    for (int i = 0; i < 25; ++i) queue.push(i % 2 ? Error::UndefinedHeader : Error::DataOutOfRange);
    ASSERT_EQ(queue.size(), ErrorQueue::kCapacity);
    // Even pushes gave -222 and odd ones -113, so the oldest entries come out in order. The last
    // place is left out because overflow replaced it with -350, checked next.
    for (std::size_t i = 0; i + 1 < ErrorQueue::kCapacity; ++i) {
        EXPECT_EQ(queue.pop(), i % 2 ? "-113,\"Undefined header\"" : "-222,\"Data out of range\"");
    }
    EXPECT_EQ(queue.pop(), "-350,\"Queue overflow\"");
    EXPECT_EQ(queue.pop(), "+0,\"No error\"");
}

TEST(ScpiErrorQueue, InformationIsBoundedAndQuotesAreDoubled) {
    ErrorQueue queue;
    queue.push(Error::ExecutionError, "a \"b\"");
    queue.push(Error::ExecutionError, std::string(500, 'x'));
    EXPECT_EQ(queue.pop(), "-200,\"Execution error;a \"\"b\"\"\"");
    // The text counted here is all of the entry except its information, closing quote included.
    // 500 characters are therefore cut to kMaxInfo.
    EXPECT_EQ(queue.pop().size(),
              std::string("-200,\"Execution error;\"").size() + ErrorQueue::kMaxInfo);
}

TEST(ScpiStatus, EachErrorClassSetsItsEventBit) {
    const struct {
        Error error;
        std::uint8_t bit;
    } cases[] = {
        {Error::SyntaxError, esr::kCommandError},    {Error::DataOutOfRange, esr::kExecutionError},
        {Error::QueueOverflow, esr::kDeviceError},   {Error::SelfTestFailed, esr::kDeviceError},
        {Error::QueryInterrupted, esr::kQueryError}, {Error::QueryUnterminated, esr::kQueryError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        StatusModel status;
        // Clears bits a new model may start with, so only the bit of the pushed error is compared.
        status.eventStatus = 0;
        status.pushError(c.error);
        EXPECT_EQ(status.eventStatus, c.bit);
    }
}

TEST(ScpiStatus, RisingConditionBitsLatchEvents) {
    StatusModel status;
    // Bits 16 and 64 rise here; next 32 rises while 64 falls, and then all fall. Only a rise is
    // recorded and a fall erases nothing, so the event is 16 | 32 | 64 = 112.
    status.operation.setCondition(16 | 64);
    status.operation.setCondition(16 | 32);
    status.operation.setCondition(0);
    EXPECT_EQ(status.operation.condition, 0);
    EXPECT_EQ(status.operation.takeEvent(), 16 | 32 | 64);
    // Taking the event clears it, and with no new rise it stays 0.
    EXPECT_EQ(status.operation.takeEvent(), 0);
}

TEST(ScpiStatus, SummaryBitsFollowEventAndEnable) {
    StatusModel status;
    status.eventStatus = 0;
    status.operation.setCondition(16);
    status.questionable.setCondition(2048);
    // Both events are latched, but nothing is enabled, so no summary bit shows.
    EXPECT_EQ(status.statusByte(), 0);
    status.operation.enable = 16;
    // Enables a bit other than the latched 2048, so the questionable summary stays off while the
    // operation summary comes on.
    status.questionable.enable = 4096;
    EXPECT_EQ(status.statusByte(), stb::kOperation);
    status.questionable.enable = 2048;
    status.eventStatus = esr::kExecutionError;
    status.eventStatusEnable = esr::kExecutionError;
    status.messageAvailable = true;
    status.errors.push(Error::DataOutOfRange);
    EXPECT_EQ(status.statusByte(), stb::kOperation | stb::kQuestionable | stb::kEventSummary |
                                       stb::kMessageAvailable | stb::kErrorQueue);
}

TEST(ScpiStatus, ServiceRequestRisesOnceAndThePollClearsRqsButNotMss) {
    StatusModel status;
    status.eventStatus = 0;
    status.serviceRequestEnable = stb::kEventSummary;
    status.eventStatusEnable = esr::kQueryError;
    EXPECT_FALSE(status.propagate());
    status.pushError(Error::QueryInterrupted);
    EXPECT_TRUE(status.propagate());
    EXPECT_FALSE(status.propagate());  // still requesting, not again
    EXPECT_EQ(status.statusByte(), stb::kEventSummary | stb::kErrorQueue | stb::kRequestService);
    EXPECT_EQ(status.serialPoll(), stb::kEventSummary | stb::kErrorQueue | stb::kRequestService);
    // The first poll cleared the request bit in what a poll returns. statusByte() shows the master
    // summary in the same position, and that lasts as long as its cause.
    EXPECT_EQ(status.serialPoll(), stb::kEventSummary | stb::kErrorQueue);
    EXPECT_EQ(status.statusByte() & stb::kRequestService, stb::kRequestService);  // MSS stays
    status.clear();
    // With the cause gone there is nothing to request, so the error pushed below counts as a new
    // rise.
    EXPECT_FALSE(status.propagate());
    EXPECT_EQ(status.statusByte(), 0);
    status.pushError(Error::QueryInterrupted);
    EXPECT_TRUE(status.propagate());  // a new request after the condition went away
}

}  // namespace
