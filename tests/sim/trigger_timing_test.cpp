// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device_helpers.h"

namespace {

using namespace std::chrono_literals;
using simtest::query;
using simtest::send;

// Checks when simulated measurements end and how many readings they leave, by sending commands,
// letting device time pass and reading the operation condition register or the readings back.
// Tests with a multimeter from makeMultimeter move its clock themselves through advanceClock, so
// they can look at an exact instant. The two tests that pass time_scale let device time run faster
// than real time and wait for the result with a real timeout.
std::size_t countReadings(const std::string& response) {
    return response.empty()
               ? 0
               : static_cast<std::size_t>(std::count(response.begin(), response.end(), ',')) + 1;
}

// The cast truncates to whole nanoseconds, an error far below the 10 us margins used around a
// computed end.
std::chrono::nanoseconds seconds(double value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(value));
}

// DC volts at 1 NPLC and 60 Hz: 0.5 ms waiting for arm, 1.5 ms trigger delay, 16.66667 ms a sample.
constexpr double kSettle = 0.0005;
constexpr double kDelay = 0.0015;
constexpr double kAperture = 0.01666667;

TEST(TriggerTiming, CountsAndTimerDecideTheReadingsAndWhenTheyEnd) {
    const struct {
        const char* name;
        int triggers;
        int samples;
        double timer;  // 0: samples back to back
    } cases[] = {
        {"one reading", 1, 1, 0},
        {"bursts of samples", 2, 3, 0},
        {"timer slower than the aperture", 1, 5, 0.05},
        {"timer faster than the aperture", 2, 2, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dmm = simtest::makeMultimeter();
        auto controls = sim::rx4160Controls(dmm);
        send(*dmm, "TRIG:COUN " + std::to_string(c.triggers) + ";:SAMP:COUN " +
                       std::to_string(c.samples));
        if (c.timer > 0) send(*dmm, "SAMP:SOUR TIM;TIM " + std::to_string(c.timer));
        // A timer shorter than the aperture cannot speed up sampling: 0.001 s still gives a period
        // of 0.01666667 s.
        const double period = std::max(c.timer, kAperture);
        // The last sample adds only its aperture, not a full period: 5 samples at 0.05 s take 4 *
        // 0.05 + 0.01666667 = 0.21666667 s.
        const double burst = (c.samples - 1) * period + kAperture;
        // The settling time counts once, the delay once per trigger: 2 triggers of 3 samples end
        // at 0.0005 + 2 * (0.0015 + 0.05) = 0.1035 s.
        const double end = kSettle + c.triggers * (kDelay + burst);
        send(*dmm, "INIT");
        // Stops 10 us before the computed end; the later step of 20 us lands 10 us after it, so
        // the measuring bit (16) must drop inside that window.
        controls->advanceClock(seconds(end - 1e-5));
        EXPECT_EQ(query(*dmm, "STAT:OPER:COND?"), "16");
        controls->advanceClock(seconds(2e-5));
        EXPECT_EQ(query(*dmm, "STAT:OPER:COND?"), "0");
        EXPECT_EQ(countReadings(query(*dmm, "FETC?")),
                  static_cast<std::size_t>(c.triggers * c.samples));
    }
}

TEST(TriggerTiming, WaitingForArmLastsTheRangeChangeDelay) {
    auto dmm = simtest::makeMultimeter();
    auto controls = sim::rx4160Controls(dmm);
    send(*dmm, "TRIG:SOUR BUS;:RANG:DEL 0.25");
    send(*dmm, "INIT");
    // The two steps, 0.2499 s and then 0.2501 s in all, straddle the 0.25 s delay. 80 is 64 + 16,
    // waiting for arm while measuring; 48 is 32 + 16, waiting for trigger.
    controls->advanceClock(seconds(0.2499));
    EXPECT_EQ(query(*dmm, "STAT:OPER:COND?"), "80");
    controls->advanceClock(seconds(0.0002));
    EXPECT_EQ(query(*dmm, "STAT:OPER:COND?"), "48");
}

TEST(TriggerTiming, FetchOnAFastClockWaitsForTheMeasurementInRealTime) {
    // 200 readings of 16.7 ms each: 3.3 s of device time, a few milliseconds at 1000 times speed.
    auto dmm = simtest::makeDevice("rx4160", {{"time_scale", "1000"}, {"seed", "3"}});
    send(*dmm, "SAMP:COUN 200;:INIT;:FETC?");
    EXPECT_EQ(countReadings(simtest::readResponse(*dmm, 10000ms)), 200u);
    EXPECT_EQ(query(*dmm, "STAT:OPER:COND?"), "0");
}

TEST(TriggerTiming, ReaderOnAnotherThreadGetsTheReadingsWhenTheClockMoves) {
    auto dmm = simtest::makeMultimeter();
    auto controls = sim::rx4160Controls(dmm);
    send(*dmm, "READ?");
    std::string response;
    // The reader may start before or after the clock moves, and both orders must work. The
    // response is looked at only after join, so the threads never share it unguarded.
    std::thread reader([&] { response = simtest::readResponse(*dmm, 10000ms); });
    controls->advanceClock(seconds(0.1));
    reader.join();
    EXPECT_EQ(countReadings(response), 1u);
}

TEST(TriggerTiming, ServiceRequestReachesTheHandlerWhenAMeasurementCompletes) {
    // Nobody talks to the device while it measures: its own watcher raises the request.
    auto dmm = simtest::makeDevice("rx4160", {{"time_scale", "100"}, {"seed", "3"}});
    std::mutex mutex;
    std::condition_variable called;
    int requests = 0;
    dmm->setServiceRequestHandler([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++requests;
        called.notify_all();
    });
    // *CLS drops old events, *ESE 1 passes operation complete into the summary bit, and *SRE 32
    // lets that bit request service. *OPC comes after INIT so that it marks the end of this
    // measurement.
    send(*dmm, "*CLS;*ESE 1;*SRE 32;:SAMP:COUN 10;:INIT;*OPC");
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(called.wait_for(lock, 10s, [&] { return requests > 0; }));
    }
    EXPECT_EQ(dmm->serialPoll(), 0x20 | 0x40);
    EXPECT_EQ(query(*dmm, "*ESR?"), "1");
    // The handler captures locals by reference, so it is detached before they go out of scope.
    dmm->setServiceRequestHandler(nullptr);
    EXPECT_EQ(requests, 1);
}

TEST(TriggerTiming, ReadingMemoryKeepsTheFirstReadingsAndSaysSoOnce) {
    auto dmm = simtest::makeMultimeter();
    auto controls = sim::rx4160Controls(dmm);
    // 20005 samples of 0.0005 s need about 10 s, so 20 s is ample. Five readings do not fit, yet
    // only one error is queued.
    send(*dmm, "VOLT:APER 0.0005;:SAMP:COUN 20005;:INIT");
    controls->advanceClock(seconds(20.0));
    EXPECT_EQ(query(*dmm, "STAT:OPER:COND?"), "0");
    EXPECT_EQ(countReadings(query(*dmm, "FETC?")), 20000u);
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "-223,\"Too much data;reading memory full\"");
    EXPECT_EQ(query(*dmm, "SYST:ERR?"), "+0,\"No error\"");
}

}  // namespace
