// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <string>
#include <vector>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

// Checks what the driver's list-reading calls leave in the caller's array and count, and which
// messages they write. Each test scripts the device through `replies`, a queued reply or its own
// reply function, makes the call on `vi`, then inspects `readings` and `count`. Both members start
// at values no scripted reply holds, -99.0 and -1, so an untouched element or count can be told
// from a stored one. A test that looks for untouched elements after an earlier call refills the
// array first.
class ReadingLists : public ScriptedInstrument {
  protected:
    // Asks VISA itself, not the driver, so the timed fetch tests compare the time-out really in
    // force. If the query fails, the 0 returned differs from kTimeoutMs.
    ViUInt32 sessionTimeout() {
        ViUInt32 timeout = 0;
        EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout), VI_SUCCESS);
        return timeout;
    }

    // The longest list scripted here has six values, so sixteen elements leave room to check the
    // one after the last reading.
    std::vector<ViReal64> readings = std::vector<ViReal64>(16, -99.0);
    ViInt32 count = -1;
};

TEST_F(ReadingLists, FetchStoresEachReadingAndTheCount) {
    const struct {
        const char* name;
        const char* reply;
        std::vector<ViReal64> expected;
    } cases[] = {
        {"three readings", "+1.0E+00,-2.5E-01,+3.0E+00\n", {1.0, -0.25, 3.0}},
        {"one reading", "+4.2E+00\n", {4.2}},
        {"an overload reading", "+9.9E+37,1\n", {9.9e37, 1.0}},
        {"blanks around the separators", "1.5 , 2.5\t,3.5 ,  4.5  \n", {1.5, 2.5, 3.5, 4.5}},
        {"a carriage return before the line feed", "1,2\r\n", {1.0, 2.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "*ESR?" is not listed, so the fixture answers it from `eventStatus` and the error check
        // after the fetch passes.
        replies = {{"FETC?\n", c.reply}};
        device->clearMessages();
        readings.assign(16, -99.0);
        EXPECT_EQ(kprx4160_fetc_Q(vi, readings.data(), &count), VI_SUCCESS);
        // Fatal, because comparing elements means little once the length is wrong; it also ends
        // the remaining rows.
        ASSERT_EQ(count, static_cast<ViInt32>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(readings[i], c.expected[i]);
        EXPECT_EQ(readings[c.expected.size()], -99.0)
            << "the element after the last reading is not written";
        EXPECT_EQ(written(), (Messages{"FETC?\n", "*ESR?"}));
    }
}

TEST_F(ReadingLists, ReadSendsReadAndStoresTheReadings) {
    replies = {{"READ?\n", "1,2\n"}};
    // This form takes neither a count nor a capacity, so the array must be large enough for
    // whatever arrives.
    EXPECT_EQ(kprx4160_read_Q(vi, readings.data()), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(readings[0], 1.0);
    EXPECT_DOUBLE_EQ(readings[1], 2.0);
    EXPECT_EQ(readings[2], -99.0);
    EXPECT_EQ(written(), (Messages{"READ?\n", "*ESR?"}));
}

TEST_F(ReadingLists, ATimeOutInTheMiddleKeepsTheReadingsBefore) {
    // The text stops after a comma with no line feed, so the list is unfinished and the driver has
    // to read on. The time-out at read 2 then strikes with one reading already stored.
    device->queueReply("+1.0E+00,", false);
    device->timeoutAtRead(2);
    EXPECT_EQ(kprx4160_fetc_Q(vi, readings.data(), &count), VI_ERROR_TMO);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(readings[0], 1.0);
}

TEST_F(ReadingLists, AFailedWriteTouchesNoCount) {
    device->failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    EXPECT_EQ(kprx4160_fetc_Q(vi, readings.data(), &count), VI_ERROR_IO);
    // The write fails before any reading is awaited, so the count keeps its -1; a time-out at the
    // first read sets it to 0 instead.
    EXPECT_EQ(count, -1);
}

TEST_F(ReadingLists, AFailedCheckKeepsEveryReading) {
    // The table is searched before `eventStatus`, so this entry makes the check fail: 4 is the
    // query error bit of the standard event status register.
    replies = {{"FETC?\n", "1,2,3\n"}, {"*ESR?", "+4\n"}};
    EXPECT_EQ(kprx4160_fetc_Q(vi, readings.data(), &count), kprx4160_INSTRUMENT_ERROR);
    EXPECT_EQ(count, 3);
}

TEST_F(ReadingLists, TimedFetchUsesItsTimeOutAndRestoresTheSessions) {
    ASSERT_EQ(sessionTimeout(), kTimeoutMs);
    ViUInt32 timeoutSeen = 0;
    // This replaces the fixture's reply function, so "*ESR?" must be answered here too. It samples
    // the time-out while the fetch is in progress, the one moment when the temporary value can be
    // seen.
    device->setReplyFunction([&](const std::string& message) -> std::optional<std::string> {
        if (message == "FETC?\n") {
            viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeoutSeen);
            return "5,6\n";
        }
        if (message == "*ESR?") return "+0\n";
        return std::nullopt;
    });
    EXPECT_EQ(kprx4160_timedFetch_Q(vi, 1234, readings.data(), &count), VI_SUCCESS);
    EXPECT_EQ(timeoutSeen, 1234u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(sessionTimeout(), kTimeoutMs);

    device->timeoutAtRead(1);
    EXPECT_EQ(kprx4160_timedFetch_Q(vi, 50, readings.data(), &count), VI_ERROR_TMO);
    // The 2 left by the previous call must not survive a fetch that received nothing.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sessionTimeout(), kTimeoutMs) << "restored on the way out of a failure too";
}

TEST_F(ReadingLists, TimedFetchRefusesATimeOutBelowOne) {
    EXPECT_EQ(kprx4160_timedFetch_Q(vi, 0, readings.data(), &count), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_timedFetch_Q(vi, -5, readings.data(), &count), VI_ERROR_PARAMETER2);
    EXPECT_EQ(sessionTimeout(), kTimeoutMs);
    // The range check comes before any message or change of the time-out.
    EXPECT_TRUE(written().empty());
}

TEST_F(ReadingLists, BoundedFormsStopAtTheCapacityAndDropTheRest) {
    replies = {{"FETC?\n", "1,2,3,4,5,6\n"}, {"READ?\n", "7,8,9\n"}, {"*IDN?\n", "a,b,c,d\n"}};
    // Six values meet room for four: the call still succeeds, and the count tells the values
    // stored, not those sent.
    EXPECT_EQ(kprx4160_fetcUpTo_Q(vi, readings.data(), 4, &count), VI_SUCCESS);
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(readings[3], 4.0);
    EXPECT_EQ(readings[4], -99.0) << "written past the capacity";

    // The fetch above left 3.0 in readings[2], which would hide whether the next call stays within
    // two elements.
    readings.assign(16, -99.0);
    EXPECT_EQ(kprx4160_readUpTo_Q(vi, readings.data(), 2, &count), VI_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(readings[2], -99.0);

    readings.assign(16, -99.0);
    EXPECT_EQ(kprx4160_timedFetchUpTo_Q(vi, 1000, readings.data(), 1, &count), VI_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(readings[1], -99.0);

    EXPECT_EQ(kprx4160_fetcUpTo_Q(vi, readings.data(), 16, &count), VI_SUCCESS);
    EXPECT_EQ(count, 6) << "a list that fits is read whole";

    ViChar reply[kprx4160_READ_BUFF_SIZE];
    EXPECT_EQ(kprx4160_directIO(vi, "*IDN?\n", reply), VI_SUCCESS);
    EXPECT_STREQ(reply, "a,b,c,d") << "the dropped readings must not be read as the next reply";
    // Parameter numbers count the session as 1, so the capacity is 3 here, the array is 2, and the
    // count of the timed form, which has an extra time-out, is 5.
    EXPECT_EQ(kprx4160_fetcUpTo_Q(vi, readings.data(), 0, &count), VI_ERROR_PARAMETER3);
    EXPECT_EQ(kprx4160_readUpTo_Q(vi, nullptr, 4, &count), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_timedFetchUpTo_Q(vi, 10, readings.data(), 4, nullptr), VI_ERROR_PARAMETER5);
}

TEST_F(ReadingLists, OverflowFormat) {
    EXPECT_EQ(kprx4160_formatOverflow(vi, 2), VI_SUCCESS);
    EXPECT_EQ(written(), (Messages{"FORM:OVER UNIP\n", "*ESR?"}));
    EXPECT_EQ(kprx4160_formatOverflow(vi, 3), VI_ERROR_PARAMETER2);
}

}  // namespace
}  // namespace driver_test
