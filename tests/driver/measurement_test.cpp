// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Measurements end to end against the simulated RX4160A.
#include <chrono>
#include <thread>
#include <vector>

#include "simulated_instrument.h"

namespace driver_test {
namespace {

using Function = sim::Rx4160Controls::Function;
using Channel = sim::Rx4160Controls::Channel;

// Runs whole measurements through the driver on a simulated instrument whose input the test sets
// through controls. The usual path is setInput, configureDcVolts, measure, then a fetch, register
// read, status or statistics query whose result is compared with the input. measure() starts the
// instrument and supplies its bus triggers, polling the operation condition bits declared here to
// see when it waits and when it is done. Trace, calculation and limit settings are made before
// measure() is called.
constexpr ViInt32 kOperationRunning = 16 | 32 | 64;  // measuring, waiting for trigger, for arm
constexpr ViInt32 kWaitingForTrigger = 32;
constexpr ViInt32 kQuestionableBelowLower = 2048;
constexpr ViInt32 kQuestionableAboveUpper = 4096;

class Measurement : public SimulatedInstrument {
  protected:
    // Starts at -1, which has every bit set: if nothing is stored, the running bits read as set
    // and the instrument is not taken for idle.
    ViInt32 operationCondition() {
        ViInt32 condition = -1;
        EXPECT_EQ(kprx4160_queryDeviceStatusReg(vi, kprx4160_OPERATION_CONDITION, &condition),
                  VI_SUCCESS);
        return condition;
    }

    // Polls the operation condition until no measurement is under way. The bound only keeps a
    // broken instrument from hanging the test; it asserts nothing about speed.
    void waitUntilIdle() {
        // With a sleep of 1 ms between polls the bound comes to at least ten seconds.
        for (int polls = 0; polls < 10000; ++polls) {
            if ((operationCondition() & kOperationRunning) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "the measurement never completed";
    }

    // DC volts on the 10 V range at the shortest integration, `triggers` bus triggers of
    // `samples` samples each.
    void configureDcVolts(ViInt32 triggers, ViInt32 samples) {
        // The number of readings is triggers times samples: 2 and 5 give the 10 that the
        // full-cycle test expects. Automatic ranging is off, and the inputs measured with this
        // setup, at most 5 V in size, fit the 10 V range.
        ASSERT_EQ(kprx4160_func(vi, kprx4160_FUNC_VOLT_DC), VI_SUCCESS);
        ASSERT_EQ(kprx4160_voltDcRang(vi, VI_FALSE, 10.0), VI_SUCCESS);
        ASSERT_EQ(kprx4160_voltDcNplc(vi, 0.03), VI_SUCCESS);
        ASSERT_EQ(kprx4160_trigger(vi, 0, triggers, 1, 0.0, kprx4160_TRIG_SLOP_POS,
                                   kprx4160_TRIG_SOUR_BUS),
                  VI_SUCCESS);
        ASSERT_EQ(kprx4160_sample(vi, samples, kprx4160_SAMP_SOUR_IMM, 0.001), VI_SUCCESS);
    }

    // Initiates, fires every bus trigger while the instrument waits for it, and waits until idle.
    void measure(ViInt32 triggers) {
        // Initiation comes first, since a bus trigger is meant for an instrument already waiting
        // for one. `triggers` must match the number configured: with fewer, the waiting bit, which
        // is part of kOperationRunning, would stay set and waitUntilIdle() would fail.
        ASSERT_EQ(kprx4160_initImm(vi), VI_SUCCESS);
        for (ViInt32 t = 0; t < triggers; ++t) {
            int polls = 0;
            while ((operationCondition() & kWaitingForTrigger) == 0 && ++polls < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Asks again because the loop also ends when its polls run out.
            ASSERT_NE(operationCondition() & kWaitingForTrigger, 0) << "waiting for trigger " << t;
            ASSERT_EQ(kprx4160_trg(vi), VI_SUCCESS);
        }
        waitUntilIdle();
    }
};

TEST_F(Measurement, AFullCycleGivesEveryReadingNearTheInput) {
    controls->setInput(Channel::A, Function::VoltageDc, 1.2345);
    configureDcVolts(2, 5);
    measure(2);
    // Larger than the 10 readings expected, so that index 10 exists and must still hold -99.
    std::vector<ViReal64> readings(32, -99.0);
    ViInt32 count = 0;
    ASSERT_EQ(kprx4160_fetc_Q(vi, readings.data(), &count), VI_SUCCESS);
    ASSERT_EQ(count, 10);
    for (ViInt32 i = 0; i < count; ++i) EXPECT_NEAR(readings[i], 1.2345, 1e-3) << "reading " << i;
    EXPECT_EQ(readings[10], -99.0);
    EXPECT_EQ(operationCondition() & kOperationRunning, 0);
}

TEST_F(Measurement, ConfigurationReadsBackWhatWasSet) {
    ASSERT_EQ(kprx4160_configure(vi, kprx4160_FUNC_CURR_AC), VI_SUCCESS);
    ASSERT_EQ(kprx4160_currAcRang(vi, VI_FALSE, 0.1), VI_SUCCESS);
    ViInt16 function = -1;
    ViBoolean autoRange = 9;
    ViReal64 range = 0, resolution = 0;
    ASSERT_EQ(kprx4160_conf_Q(vi, &function, &autoRange, &range, &resolution), VI_SUCCESS);
    EXPECT_EQ(function, kprx4160_FUNC_CURR_AC);
    EXPECT_EQ(autoRange, VI_FALSE);
    EXPECT_DOUBLE_EQ(range, 0.1);
    EXPECT_GT(resolution, 0.0);
    ASSERT_EQ(kprx4160_func_Q(vi, &function), VI_SUCCESS);
    EXPECT_EQ(function, kprx4160_FUNC_CURR_AC);

    // The range argument is 0 here; with automatic ranging on, only the flag is checked
    // afterwards.
    ASSERT_EQ(kprx4160_voltDcRang(vi, VI_TRUE, 0), VI_SUCCESS);
    ASSERT_EQ(kprx4160_voltDcRang_Q(vi, &autoRange, &range), VI_SUCCESS);
    EXPECT_EQ(autoRange, VI_TRUE);
}

TEST_F(Measurement, ASingleMeasureQueryMeasuresTheInput) {
    controls->setInput(Channel::A, Function::Resistance, 4700.0);
    ViReal64 reading = 0;
    ASSERT_EQ(kprx4160_measure_Q(vi, kprx4160_FUNC_RES, &reading), VI_SUCCESS);
    EXPECT_NEAR(reading, 4700.0, 1.0);
}

TEST_F(Measurement, RegisterReadsGiveTheReadingsOfTheFetch) {
    controls->setInput(Channel::A, Function::VoltageDc, -3.5);
    // Selected before the measurement so that its readings also reach the register FIFO; the fetch
    // must still return them.
    ASSERT_EQ(kprx4160_traceMode(vi, kprx4160_TRAC_FEED_REG), VI_SUCCESS);
    configureDcVolts(1, 6);
    measure(1);
    std::vector<ViReal64> fetched(16, 0.0);
    ViInt32 count = 0;
    ASSERT_EQ(kprx4160_fetc_Q(vi, fetched.data(), &count), VI_SUCCESS);
    ASSERT_EQ(count, 6);
    std::vector<ViReal64> fromFifo(16, 0.0);
    std::vector<ViInt16> flags(16, 9);
    ViInt32 fifoCount = 0;
    // A limit of 0 stands for the default of 20000, so all six readings are taken with VI_SUCCESS
    // and the FIFO is left empty for the last check.
    ASSERT_EQ(kprx4160_reg_read(vi, fromFifo.data(), flags.data(), &fifoCount, 0), VI_SUCCESS);
    ASSERT_EQ(fifoCount, 6);
    for (ViInt32 i = 0; i < count; ++i) {
        // FIFO values are whole counts times a scale factor, so they are compared with a tolerance
        // instead of for equality.
        EXPECT_NEAR(fromFifo[i], fetched[i], 1e-5) << "reading " << i;
        EXPECT_EQ(flags[i], 0) << "reading " << i;
    }
    EXPECT_EQ(kprx4160_reg_read(vi, fromFifo.data(), flags.data(), &fifoCount, 0),
              kprx4160_FIFO_EMPTY_ERROR);
}

TEST_F(Measurement, TheLimitTestSetsTheQuestionableBits) {
    // With limits of -1 and 1, an input of 2 must set only the upper bit (4096) and -2 only the
    // lower (2048). The inside case comes last, so it also shows that bits from the earlier
    // measurements do not linger.
    const struct {
        const char* name;
        double input;
        ViInt32 bits;
    } cases[] = {
        {"above the upper limit", 2.0, kQuestionableAboveUpper},
        {"below the lower limit", -2.0, kQuestionableBelowLower},
        {"inside the limits", 0.5, 0},
    };
    ASSERT_EQ(kprx4160_calcFunc(vi, kprx4160_CALC_FUNC_LIM), VI_SUCCESS);
    ASSERT_EQ(kprx4160_calcLowerLimit(vi, VI_FALSE, -1.0), VI_SUCCESS);
    ASSERT_EQ(kprx4160_calcUpperLimit(vi, VI_FALSE, 1.0), VI_SUCCESS);
    ASSERT_EQ(kprx4160_calcState(vi, VI_TRUE), VI_SUCCESS);
    configureDcVolts(1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controls->setInput(Channel::A, Function::VoltageDc, c.input);
        measure(1);
        ViInt32 questionable = -1;
        ASSERT_EQ(kprx4160_queryDeviceStatusReg(vi, kprx4160_QUESTIONABLE_CONDITION, &questionable),
                  VI_SUCCESS);
        EXPECT_EQ(questionable & (kQuestionableAboveUpper | kQuestionableBelowLower), c.bits);
    }
    ViReal64 lower = 0, upper = 0;
    ASSERT_EQ(kprx4160_calcLowerLimit_Q(vi, &lower), VI_SUCCESS);
    ASSERT_EQ(kprx4160_calcUpperLimit_Q(vi, &upper), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(lower, -1.0);
    EXPECT_DOUBLE_EQ(upper, 1.0);
}

TEST_F(Measurement, AverageStatisticsSummariseTheReadings) {
    controls->setInput(Channel::A, Function::VoltageDc, 5.0);
    ASSERT_EQ(kprx4160_calcFunc(vi, kprx4160_CALC_FUNC_AVER), VI_SUCCESS);
    ASSERT_EQ(kprx4160_calcState(vi, VI_TRUE), VI_SUCCESS);
    configureDcVolts(1, 8);
    measure(1);
    ViInt32 count = 0;
    ViReal64 average = 0, maximum = 0, minimum = 0;
    ASSERT_EQ(kprx4160_average_Q(vi, &count, &average, &maximum, &minimum), VI_SUCCESS);
    EXPECT_EQ(count, 8);
    EXPECT_NEAR(average, 5.0, 1e-3);
    EXPECT_LE(minimum, average);
    EXPECT_GE(maximum, average);
}

TEST_F(Measurement, AnUnknownCommandIsReportedWithTheInstrumentsText) {
    ViChar reply[kprx4160_READ_BUFF_SIZE];
    EXPECT_EQ(kprx4160_directIO(vi, "NO:SUCH:COMMAND\n", reply), kprx4160_INSTRUMENT_ERROR);
    const auto [code, text] = oldestError();
    EXPECT_LT(code, 0);
    // At least two characters, so that front and back are two separate quotes.
    EXPECT_GE(text.size(), 2u);
    EXPECT_EQ(text.front(), '"');
    EXPECT_EQ(text.back(), '"');
    EXPECT_EQ(oldestError().first, 0) << "the queue holds one entry";
}

}  // namespace
}  // namespace driver_test
