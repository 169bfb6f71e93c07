// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include "device_helpers.h"

namespace {

using simtest::makeMultimeter;
using simtest::query;
using simtest::readResponse;
using simtest::send;
using std::chrono::milliseconds;

// The reply of a multimeter with the default serial number, 37 characters without the line feed.
// The length checks below build on it.
constexpr char kIdentity[] = "RX Project,RX4160A,RX41600001,A.02.03";

// The standard seconds type counts whole numbers, so fractions such as 1.4 go through a
// floating-point duration, and the cast to nanoseconds has to be explicit. In this file an
// unqualified seconds(2) means this helper too.
std::chrono::nanoseconds seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

// The whole response with its line feed, as it came; "<timeout>" when none came.
std::string rawResponse(sim::Device& device, milliseconds wait = milliseconds(2000)) {
    // The deadline is fixed once, so the wait bounds the whole response and not each read.
    const auto deadline = sim::Clock::now() + wait;
    std::string response;
    while (true) {
        const sim::ReadResult result = device.read(1 << 20, deadline);
        if (result.status == sim::ReadResult::Status::Timeout) return "<timeout>";
        response += result.data;
        // The line feed stays on, unlike in readResponse, because that is how a test tells a reply
        // that was cut short from a complete one.
        if (result.end) return response;
    }
}

TEST(FaultPlan, LostReplyTimesOutOnceAndTheNextQueryIsAnswered) {
    // With after=2 two replies pass and the third is lost. No times value is given, and the fault
    // then strikes once.
    auto dmm = makeMultimeter({{"fault_no_reply", "after=2"}});
    EXPECT_EQ(query(*dmm, "*IDN?"), kIdentity);
    EXPECT_EQ(query(*dmm, "*IDN?"), kIdentity);
    send(*dmm, "*IDN?");
    // A timeout is the expected result, so the wait is kept short to avoid spending the default
    // five seconds.
    EXPECT_EQ(readResponse(*dmm, milliseconds(100)), "<timeout>");
    EXPECT_FALSE(dmm->responsePending());
    EXPECT_EQ(query(*dmm, "*IDN?"), kIdentity);
    // An unread reply that was still held would have been interrupted by the next query and left a
    // -410 error, as the delay test shows. An empty queue proves that the lost one was really
    // gone.
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "+0,\"No error\"");  // nothing interrupted, nothing left
}

TEST(FaultPlan, ShortAndGarbledRepliesKeepTheirFrame) {
    auto cut = makeMultimeter({{"fault_short_reply", "after=0,times=2"}});
    const std::string identity(kIdentity);
    // Reading with nothing asked must not use up one of the two faults; both replies that follow
    // are still cut.
    EXPECT_EQ(rawResponse(*cut, milliseconds(50)), "<timeout>") << "nothing asked";
    send(*cut, "*IDN?");
    // The full reply is 38 bytes with its line feed, and half of that is 19, so what arrives is
    // "RX Project,RX4160A," with no line feed.
    EXPECT_EQ(rawResponse(*cut), identity.substr(0, (identity.size() + 1) / 2));
    send(*cut, "*IDN?");
    EXPECT_EQ(rawResponse(*cut), identity.substr(0, (identity.size() + 1) / 2));
    send(*cut, "*IDN?");
    EXPECT_EQ(rawResponse(*cut), identity + "\n");  // times=2 used up

    auto garbled = makeMultimeter({{"fault_garbage", "after=1"}});
    EXPECT_EQ(query(*garbled, "*IDN?"), kIdentity);
    send(*garbled, "*IDN?");
    const std::string garbage = rawResponse(*garbled);
    ASSERT_EQ(garbage.size(), identity.size() + 1);
    EXPECT_EQ(garbage.back(), '\n');
    // The first byte from this set must be the last one of the reply. So no character of a number
    // and no early line feed occurs in the garbage, and a reader can neither take it for a value
    // nor split it.
    EXPECT_EQ(garbage.find_first_of("0123456789,+-.E\n"), garbage.size() - 1) << garbage;
    // Read in pieces, a garbled response still ends with its last byte.
    auto pieces = makeMultimeter({{"fault_garbage", "after=0"}});
    send(*pieces, "*IDN?");
    const auto deadline = sim::Clock::now() + milliseconds(2000);
    // Of 38 bytes the first read takes 10 and must not report the end; the second gets the
    // remaining 28 and must.
    sim::ReadResult first = pieces->read(10, deadline);
    EXPECT_EQ(first.data.size(), 10u);
    EXPECT_FALSE(first.end);
    sim::ReadResult rest = pieces->read(1000, deadline);
    EXPECT_EQ(rest.data.size(), identity.size() + 1 - 10);
    EXPECT_TRUE(rest.end);
}

TEST(FaultPlan, DelayedReplyComesWhenTheDeviceClockHasMoved) {
    // The delay runs on the device's manual clock, while the read deadlines run on sim::Clock.
    // Waiting in a read therefore does not bring the reply closer; only advanceClock does.
    auto dmm = makeMultimeter({{"fault_delay", "after=0,seconds=1.5"}});
    auto controls = sim::rx4160Controls(dmm);
    send(*dmm, "*IDN?");
    EXPECT_EQ(rawResponse(*dmm, milliseconds(100)), "<timeout>");
    EXPECT_TRUE(dmm->responsePending());  // held, not lost
    controls->advanceClock(seconds(1.4));
    EXPECT_EQ(rawResponse(*dmm, milliseconds(100)), "<timeout>");
    // This brings the device time to 1.5 seconds in all, exactly the delay, so the reply must be
    // out when the time is reached and not only after it.
    controls->advanceClock(seconds(0.1));
    EXPECT_EQ(rawResponse(*dmm), std::string(kIdentity) + "\n");
    EXPECT_EQ(query(*dmm, "*IDN?"), kIdentity);

    // A message sent while a reply is held interrupts it; the delay does not pass to the next.
    auto interrupted = makeMultimeter({{"fault_delay", "after=0,seconds=1"}});
    send(*interrupted, "*IDN?");
    EXPECT_EQ(rawResponse(*interrupted, milliseconds(50)), "<timeout>");
    // The clock has not been advanced, so an answer here shows that this reply is not delayed.
    EXPECT_EQ(query(*interrupted, "*ESE?"), "0");
    EXPECT_EQ(query(*interrupted, "SYST:ERR?").substr(0, 5), "-410,");

    // On a running clock the reply comes by itself; a device clear ends the wait.
    auto running = simtest::makeDevice(
        "rx4160", {{"fault_delay", "prob=1,seconds=0.05"}, {"time_scale", "1"}, {"seed", "1"}});
    const auto start = sim::Clock::now();
    EXPECT_EQ(query(*running, "*IDN?"), kIdentity);
    // Only the lower bound is checked, since a busy machine may take longer. At a time scale of 1
    // the delay of 0.05 seconds is 50 milliseconds of real time.
    EXPECT_GE(sim::Clock::now() - start, milliseconds(50));
    // With prob=1 this reply is delayed as well, so the clear that follows meets one that is still
    // held.
    send(*running, "*IDN?");
    running->deviceClear();
    EXPECT_FALSE(running->responsePending());
}

TEST(FaultPlan, ErrorSelfTestAndFifoFaults) {
    // Three faults share one device and must not disturb each other. The three self-tests use 6
    // seconds of device time, well short of the error due at 100.
    auto dmm = makeMultimeter({{"fault_error", "at=100,code=-350"},
                               {"fault_selftest", "after=1,result=7"},
                               {"fault_fifo_overflow", "after=0"}});
    auto controls = sim::rx4160Controls(dmm);
    // A self-test takes two seconds of device time.
    auto selfTest = [&] {
        send(*dmm, "*TST?");
        controls->advanceClock(seconds(2));
        return readResponse(*dmm);
    };
    EXPECT_EQ(selfTest(), "0");
    // after=1 lets the first self-test pass, the second gives the planned result, and the third is
    // normal again.
    EXPECT_EQ(selfTest(), "7");
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "-330,\"Self-test failed\"");
    EXPECT_EQ(selfTest(), "0");
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "+0,\"No error\"");
    // The device time goes from 6 to 106 seconds, past the 100 at which the error is due. It is
    // queued once, so the second query finds nothing.
    controls->advanceClock(seconds(100));
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "-350,\"Queue overflow;simulated fault\"");
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "+0,\"No error\"");

    // The FIFO overflows at its first reading and takes none until INIT empties it.
    std::uint16_t status = 0;
    send(*dmm, "TRAC:FEED REG;:TRIG:DEL MIN;:SAMP:COUN 3;:INIT");
    controls->advanceClock(seconds(1));
    ASSERT_TRUE(dmm->readRegister16(0x24, status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "-223,\"Too much data;reading FIFO full\"");
    // INIT alone repeats the measurement with the settings sent above. The status must now be 0,
    // which shows that the overflow was cleared and that the fault does not strike again.
    send(*dmm, "INIT");
    controls->advanceClock(seconds(1));
    ASSERT_TRUE(dmm->readRegister16(0x24, status));
    EXPECT_EQ(status, 0);
}

TEST(FaultPlan, ProbabilitiesRepeatWithTheSeed) {
    auto pattern = [](const std::string& seed) {
        // makeMultimeter adds its own seed with emplace, which leaves an existing key alone, so
        // the seed given here wins.
        auto dmm = makeMultimeter({{"fault_garbage", "prob=0.5"}, {"seed", seed}});
        std::string marks;
        for (int i = 0; i < 32; ++i) marks += query(*dmm, "*IDN?") == kIdentity ? '.' : 'G';
        return marks;
    };
    const std::string first = pattern("5");
    EXPECT_EQ(first, pattern("5"));
    // The seeds are fixed, so this outcome is the same on every run and not left to chance. The
    // two checks after it rule out a fault that strikes always or never.
    EXPECT_NE(first, pattern("6"));
    EXPECT_NE(first.find('G'), std::string::npos);
    EXPECT_NE(first.find('.'), std::string::npos);
}

TEST(FaultPlan, ConnectionDropCountsTheMessageOnItsWay) {
    // The answer is false before the first message and after it, and true after the second: two
    // messages pass and the drop falls on the next.
    auto dmm = makeMultimeter({{"fault_drop", "after=2"}});
    EXPECT_FALSE(dmm->dropsConnection());
    send(*dmm, "*CLS");
    EXPECT_FALSE(dmm->dropsConnection());
    send(*dmm, "*CLS");
    EXPECT_TRUE(dmm->dropsConnection());
    // Asking uses the fault up, so a caller has to act on the one true answer it gets.
    EXPECT_FALSE(dmm->dropsConnection());  // once
}

TEST(FaultPlan, BadFaultsAreOneLineErrors) {
    struct Case {
        const char* key;
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"fault_no_reply", "sometimes", "expected name=value,name=value"},
        {"fault_drop", "times=2", "give one of after=N, at=SECONDS or prob=P"},
        {"fault_drop", "after=1,at=2", "give one of after=N"},
        {"fault_garbage", "prob=2", "fault_garbage: bad value \"2\" for prob"},
        {"fault_delay", "after=1,seconds=-1", "bad value \"-1\" for seconds"},
        {"fault_error", "after=1,code=-999", "is not an error number it knows"},
        {"fault_selftest", "after=1,result=0", "bad value \"0\" for result"},
        {"fault_short_reply", "after=1,seconds=1", "fault_short_reply: unknown key \"seconds\""},
        {"fault_fire", "after=1", "unknown key \"fault_fire\""},
    };
    // A plan needs exactly one trigger: the rows with none and with two are both refused. Each
    // fault also has its own keys, so seconds is known to fault_delay but not to
    // fault_short_reply.
    for (const Case& c : cases) {
        std::string error;
        auto device = sim::createDevice(sim::DeviceConfig{"rx4160", -1, {{c.key, c.value}}}, error);
        EXPECT_FALSE(device) << c.key << "=" << c.value;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.value << ": " << error;
        // The message must begin with the device kind, which the reasons in the table leave out.
        EXPECT_EQ(error.rfind("rx4160: ", 0), 0u) << error;
    }
}

}  // namespace
