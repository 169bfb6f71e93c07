// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "device_helpers.h"

namespace {

using simtest::makeMultimeter;
using simtest::query;
using simtest::send;
using Channel = sim::Rx4160Controls::Channel;
using Function = sim::Rx4160Controls::Function;

// Tests how a multimeter input follows a signal described in an option string: a constant, sine,
// ramp, step, noise or CSV table. The tests build a device, move its clock with advanceClock and
// then check the raw input through the controls or readings taken with SCPI commands. No test
// waits for real time, so a signal value depends only on the steps given to the clock. The last
// test passes malformed descriptions straight to sim::createDevice and checks the error text.
std::chrono::nanoseconds seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

// A file in the test's working directory, removed at the end.
struct TempFile {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a device opens it. Binary mode keeps each line feed as one byte on every platform.
    explicit TempFile(const std::string& name, const std::string& content) : path(name) {
        std::ofstream(path, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

// std::stod ignores text after the number, such as a final line feed, but throws on an item
// without one. An empty text gives an empty vector, which the size checks in the tests catch.
std::vector<double> readings(const std::string& text) {
    std::vector<double> values;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::stod(item));
    return values;
}

TEST(InputSignal, ShapesFollowTheDeviceClock) {
    // The comment line, the blank before 2.5 and the empty line must all be accepted. A row holds
    // its value until the next one, with no interpolation: at 2.9 s the input is still 2.5, and
    // after the last row it stays at -4.
    TempFile csv("input_signal_levels.csv", "# time,value\n0,1.5\n1, 2.5\n\n3,-4\n");
    struct Case {
        const char* key;
        std::string value;
        double time;
        double expected;
    };
    // Worked values: the 1 Hz sine is at its peak at 0.25 s, 1 + 2 = 3, and at its trough at 0.75
    // s, 1 - 2 = -1. The phase is in degrees, so 90 starts at the peak. With period=1 the ramp
    // restarts each second: 1.5 s is 0.5 s into the second period, 1 + 2 * 0.5 = 2.
    const Case cases[] = {
        {"volt_dc", "7.25", 5, 7.25},
        {"volt_dc", "sine:freq=1,amp=2,offset=1", 0.25, 3.0},
        {"volt_dc", "sine:freq=1,amp=2,offset=1", 0.75, -1.0},
        {"volt_dc", "sine:freq=50,amp=1,phase=90", 0, 1.0},
        {"volt_dc", "ramp:start=1,rate=2", 1.5, 4.0},
        {"volt_dc", "ramp:start=1,rate=2,period=1", 1.5, 2.0},
        {"volt_dc", "ramp:rate=1e12", 10, 1e12},  // a ramp stops at the largest signal
        {"volt_dc", "step:from=0,to=5,at=2", 1.999, 0.0},
        {"volt_dc", "step:from=0,to=5,at=2", 2.0, 5.0},
        {"volt_dc", "noise:mean=3,sd=0.5", 1, 3.0},  // outside a reading: the mean
        {"volt_dc", "csv:file=" + csv.path, 0.5, 1.5},
        {"volt_dc", "csv:file=" + csv.path, 2.9, 2.5},
        {"volt_dc", "csv:file=" + csv.path, 100, -4.0},
        {"res", "ramp:start=100,rate=10", 2, 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        auto dmm = makeMultimeter({{c.key, c.value}});
        auto controls = sim::rx4160Controls(dmm);
        controls->advanceClock(seconds(c.time));
        const Function f = std::string(c.key) == "res" ? Function::Resistance : Function::VoltageDc;
        // Near 1e12 neighbouring doubles are about 1e-4 apart, so for the capped ramp this
        // tolerance demands the exact limit.
        EXPECT_NEAR(controls->input(Channel::A, f), c.expected, 1e-9);
    }
    // Channel B has its own signal, and a test control still sets a constant.
    auto dmm = makeMultimeter({{"volt_dc_b", "step:from=1,to=2,at=1"}});
    auto controls = sim::rx4160Controls(dmm);
    controls->advanceClock(seconds(1));
    EXPECT_DOUBLE_EQ(controls->input(Channel::B, Function::VoltageDc), 2.0);
    EXPECT_DOUBLE_EQ(controls->input(Channel::A, Function::VoltageDc), 5.0);
    controls->setInput(Channel::B, Function::VoltageDc, 9);
    // The clock moves on again to show that the constant stays and the step does not come back.
    controls->advanceClock(seconds(1));
    EXPECT_DOUBLE_EQ(controls->input(Channel::B, Function::VoltageDc), 9.0);
}

TEST(InputSignal, ReadingsMeasureTheSignalAtTheirTime) {
    auto dmm = makeMultimeter({{"volt_dc", "ramp:start=0,rate=1"}});
    auto controls = sim::rx4160Controls(dmm);
    // With a 0.5 s timer the four readings span about 1.5 s, so the 3 s advance below completes
    // them.
    send(*dmm, "CONF:VOLT 10;:VOLT:NPLC 0.03;:TRIG:DEL 0;:SAMP:SOUR TIM;TIM 0.5;COUN 4;:INIT");
    controls->advanceClock(seconds(3));
    const std::vector<double> values = readings(query(*dmm, "FETC?"));
    ASSERT_EQ(values.size(), 4u);
    // The ramp rises 1 V per second, so the voltage between two readings equals the time between
    // them. Comparing differences cancels any constant delay before the first reading.
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_NEAR(values[i] - values[i - 1], 0.5, 2e-3);
    // Auto ranging sees the signal of the moment: 0.5 V fits the 1 V range, 50 V does not.
    auto stepped = makeMultimeter({{"volt_dc", "step:from=0.5,to=50,at=1"}});
    EXPECT_EQ(query(*stepped, "VOLT:RANG?"), "+1.000000000E+00");
    sim::rx4160Controls(stepped)->advanceClock(seconds(1));
    EXPECT_EQ(query(*stepped, "VOLT:RANG?"), "+1.000000000E+02");
}

TEST(InputSignal, NoiseIsRepeatableWithTheSeed) {
    // Each call builds a new multimeter, so the noise starts afresh and the seed alone tells the
    // runs apart.
    auto take = [](const std::string& seed) {
        auto dmm = makeMultimeter({{"volt_dc", "noise:mean=1,sd=0.01"}, {"seed", seed}});
        send(*dmm, "CONF:VOLT 10;:TRIG:DEL 0;:SAMP:COUN 20;:INIT");
        sim::rx4160Controls(dmm)->advanceClock(seconds(2));
        return query(*dmm, "FETC?");
    };
    const std::string first = take("11");
    EXPECT_EQ(first, take("11"));
    EXPECT_NE(first, take("12"));
    const std::vector<double> values = readings(first);
    ASSERT_EQ(values.size(), 20u);
    double low = values[0], high = values[0];
    for (double v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
        // The limit is eight times the standard deviation of 0.01, wide enough for 20 readings.
        EXPECT_NEAR(v, 1.0, 0.08);
    }
    // Half a standard deviation of spread shows that the readings do not all share one noise
    // value.
    EXPECT_GT(high - low, 0.005);
}

TEST(InputSignal, BadSignalsAreOneLineErrors) {
    TempFile unordered("input_signal_unordered.csv", "0,1\n2,2\n1,3\n");
    TempFile malformed("input_signal_malformed.csv", "0,1\n1;2\n");
    TempFile empty("input_signal_empty.csv", "# nothing\n");
    // One byte more than the limit of 1048576.
    TempFile large("input_signal_large.csv", std::string(1024 * 1024 + 1, '#'));
    struct Case {
        std::string value;
        const char* reason;
    };
    const Case cases[] = {
        {"five", "bad value \"five\" for volt_dc: expected a number"},
        {"wobble:freq=1", "expected a number or noise:, sine:, ramp:, step:, csv:"},
        {"sine:freq", "expected sine:name=value"},
        {"sine:freq=1,", "expected sine:name=value"},
        {"sine:freq=fast", "volt_dc sine: bad value \"fast\" for freq"},
        {"sine:freq=1,speed=2", "volt_dc sine: unknown key \"speed\""},
        {"noise:sd=-1", "bad value \"-1\" for sd"},
        {"csv:period=1", "file=<path> is missing"},
        {"csv:file=input_signal_absent.csv", "cannot open \"input_signal_absent.csv\""},
        {"csv:file=" + unordered.path, "line 3: the times must rise"},
        {"csv:file=" + malformed.path, "line 2: expected <seconds>,<value>"},
        {"csv:file=" + empty.path, "holds no rows"},
        {"csv:file=" + large.path, "is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto device =
            sim::createDevice(sim::DeviceConfig{"rx4160", -1, {{"volt_dc", c.value}}}, error);
        EXPECT_FALSE(device) << c.value;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.value << ": " << error;
        // rfind with position 0 tests for a prefix: the message must start with the device kind.
        EXPECT_EQ(error.rfind("rx4160: ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
