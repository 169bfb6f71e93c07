// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Reals reach the simulated instrument as the very doubles the caller gave.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "log_file.h"
#include "real_text.h"
#include "simulated_instrument.h"

namespace driver_test {
namespace {

// Checks that a double given to a driver setter reaches the simulated instrument unchanged and is
// logged in the text that was sent. The table pairs each setter with the query that reads the same
// setting back; the fixture test runs every row through both and parses the number out of the
// received command. A separate test exercises the number formatting alone, without an instrument.
struct RealWrite {
    const char* name;
    std::function<ViStatus(ViSession)> set;
    std::function<ViStatus(ViSession, ViReal64*)> get;
    // Must equal the literal inside `set`, since the test compares both the sent number and the
    // read-back with this field.
    double value;
};

// Several values need more than six significant digits: a plain %g would send 1.2345678 as
// 1.23457.
const RealWrite kRealWrites[] = {
    {"a null offset to the microvolt",
     [](ViSession s) { return kprx4160_calcNullOffset(s, 0, 1.234567); },
     [](ViSession s, ViReal64* v) { return kprx4160_calcNullOffset_Q(s, v); }, 1.234567},
    {"an upper limit just under ten",
     [](ViSession s) { return kprx4160_calcUpperLimit(s, 0, 9.999995); },
     [](ViSession s, ViReal64* v) { return kprx4160_calcUpperLimit_Q(s, v); }, 9.999995},
    {"a sample time below a microsecond",
     [](ViSession s) { return kprx4160_sample(s, 1, kprx4160_SAMP_SOUR_TIM, 4e-07); },
     [](ViSession s, ViReal64* v) { return kprx4160_sampTim_Q(s, v); }, 4e-07},
    {"a trigger delay with seven digits",
     [](ViSession s) { return kprx4160_trigger(s, 0, 1, 0, 1.2345678, 0, 3); },
     [](ViSession s, ViReal64* v) {
         ViBoolean automatic = 0;
         return kprx4160_trigDel_Q(s, &automatic, v);
     },
     1.2345678},
};

// The number a command ends with, as the instrument reads it.
double lastNumber(const std::string& command) {
    // The number must come last and follow a blank. strtod stops at the first character that
    // cannot belong to it, such as a line feed.
    const std::size_t blank = command.find_last_of(" ");
    return std::strtod(command.c_str() + blank + 1, nullptr);
}

TEST(RealText, KeepsTheGFormUnlessItLosesDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {10.0, "10"},
        {0.0005, "0.0005"},
        {1510000.0, "1.51e+06"},
        {2e7, "2e+07"},
        {1.234567, "1.234567"},
        {9.999995, "9.999995"},
        {4e-07, "4e-07"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2100.5, "-2100.5"},
        {1234567.0, "1234567"},
    };
    // 1510000 survives the short form as 1.51e+06, but 1234567 would become 1.23457e+06, so it is
    // written with more digits.
    for (const auto& c : cases) EXPECT_STREQ(kprx4160::realText(c.value).text, c.text);
    // The neighbour towards zero differs by the smallest possible step, so a text with too few
    // digits would read back as the wrong one of the two. The values include the smallest and
    // largest finite doubles.
    for (double v : {1e-308, 5e-324, 1.7976931348623157e308, -0.1, 1.0 / 3.0}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::strtod(kprx4160::realText(v).text, nullptr), v);
        EXPECT_EQ(std::strtod(kprx4160::realText(std::nextafter(v, 0.0)).text, nullptr),
                  std::nextafter(v, 0.0));
    }
}

using RealValues = SimulatedInstrument;

TEST_F(RealValues, EveryDigitReachesTheInstrumentAndTheLog) {
    ScratchFile log("reals");
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    for (const RealWrite& w : kRealWrites) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(w.set(vi), VI_SUCCESS);
        const auto received = controls->receivedMessages();
        ASSERT_GE(received.size(), 2u);
        // The size check above keeps this unsigned subtraction from wrapping. The list is taken
        // before `get`, whose own messages would shift the position.
        const std::string command = received[received.size() - 2];  // before its "*ESR?"
        EXPECT_EQ(lastNumber(command), w.value) << command;
        EXPECT_NE(log.contents().find(command), std::string::npos) << "logged as sent";
        ViReal64 readBack = 0;
        ASSERT_EQ(w.get(vi, &readBack), VI_SUCCESS);
        EXPECT_DOUBLE_EQ(readBack, w.value);
    }
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
}

}  // namespace
}  // namespace driver_test
