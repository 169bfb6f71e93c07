// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The views fed by the readings: the meter display for a table of readings, ranges and
// integration times, and through the simulated instrument the meter, the trend (its points
// are the readings taken, the limits drawn where set, the failures marked), the histogram and
// the statistics against a direct computation, and one history per instrument.
#include <QTabWidget>
#include <cmath>
#include <rxui_testing.h>
#include <cstdio>
#include <numeric>

#include <Rxpanel.h>
#include <userint.h>

#include "acquisition.h"
#include "instrument_table.h"
#include "meter_display.h"
#include "operator_fixture.h"
#include "reading_history.h"
#include "startup.h"

namespace {

constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kNoisySystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 volt_dc=1.25 noise=500 seed=3 time_scale=10\n";

struct Points {
    std::vector<double> x;
    std::vector<double> y;
};

// Asks twice: first without buffers for the number of points, then with vectors of that size. A
// graph without points gives two empty vectors.
Points graphPoints(int control, int which) {
    int count = 0;
    EXPECT_EQ(GetGraphPoints(panelHandle, control, which, nullptr, nullptr, 0, &count), 0);
    Points p{std::vector<double>(count), std::vector<double>(count)};
    GetGraphPoints(panelHandle, control, which, p.x.data(), p.y.data(), count, &count);
    return p;
}

}  // namespace

// Each row traces one reading to its text. The digits stay at seven where the integration time
// allows, so the range sets the decimals: 1 V leaves six, 10 V five and 300 V four. On the 100 mV
// range -0.0123456 is scaled by 1000 and shown with four, as -12.3456.
TEST(MeterDisplay, ShowsTheReadingAsAMeterDoes) {
    constexpr ViInt16 dcv = kprx4160_FUNC_VOLT_DC;
    constexpr ViInt16 acv = kprx4160_FUNC_VOLT_AC;
    constexpr ViInt16 ohms = kprx4160_FUNC_RES;
    constexpr ViInt16 dci = kprx4160_FUNC_CURR_DC;
    const struct {
        double reading;
        // In order: function, range, autorange, integration time in power line cycles, resolution
        // (0.0 where none limits the digits), and whether the reading is a math result.
        MeterSettings settings;
        // Forces the overload text whatever the reading; a huge reading gives it without the flag,
        // keeping its sign.
        bool overloaded;
        const char* value;
        const char* unit;
        const char* range;
    } cases[] = {
        // 6½ digits at 1 NPLC and above: the range fixes the decimal point.
        {1.2345678, {dcv, 10.0, false, 1.0, 0.0, false}, false, "+1.23457", "V DC", "10 V range"},
        {1.2345678, {dcv, 1.0, false, 10.0, 0.0, false}, false, "+1.234568", "V DC", "1 V range"},
        {-0.0123456,
         {dcv, 0.1, false, 1.0, 0.0, false},
         false,
         "-12.3456",
         "mV DC",
         "100 mV range"},
        {250.5, {dcv, 300.0, true, 1.0, 0.0, false}, false, "+250.5000", "V DC", "Auto: 300 V"},
        // Fewer digits at short apertures, and fewer where the resolution asks for fewer.
        {1.2345678, {dcv, 10.0, false, 0.5, 0.0, false}, false, "+1.2346", "V DC", "10 V range"},
        {1.2345678, {dcv, 10.0, false, 0.03, 0.0, false}, false, "+1.235", "V DC", "10 V range"},
        {1.2345678, {dcv, 10.0, false, 10.0, 1e-3, false}, false, "+1.235", "V DC", "10 V range"},
        // Each prefix, and the unsigned functions.
        {12345.678,
         {ohms, 20000.0, false, 1.0, 0.0, false},
         false,
         "12.34568",
         "kΩ",
         "20 kΩ range"},
        {1234567.0, {ohms, 2e6, false, 1.0, 0.0, false}, false, "1.234567", "MΩ", "2 MΩ range"},
        {0.00512, {dci, 0.01, false, 1.0, 0.0, false}, false, "+5.12000", "mA DC", "10 mA range"},
        {0.75, {acv, 1.0, false, 1.0, 0.0, false}, false, "0.750000", "V AC", "1 V range"},
        // Overloads, by value and by flag.
        {9.9e37, {dcv, 10.0, false, 1.0, 0.0, false}, false, "OVLD", "V DC", "10 V range"},
        {-9.9e37, {dcv, 10.0, false, 1.0, 0.0, false}, false, "-OVLD", "V DC", "10 V range"},
        {1.0, {dcv, 10.0, false, 1.0, 0.0, false}, true, "OVLD", "V DC", "10 V range"},
        // A math result: its own scale and unit.
        {0.0042, {dcv, 10.0, false, 1.0, 0.0, true}, false, "+4.200000", "m MX+B", "10 V range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const MeterText text = meterText(c.reading, c.settings, c.overloaded);
        EXPECT_EQ(text.value, c.value);
        EXPECT_EQ(text.unit, c.unit);
        EXPECT_EQ(text.range, c.range);
    }
}

// Without a timer, reading i of n falls at started + i * (fetched - started) / n: four readings
// over 1 s are 0.25 s apart. With a timer they count back from the fetch. Three at 0.1 s before
// 100.25 start at 100.05, which fits after 100.0; four before 100.2 would start at 99.9, ahead of
// the start, so they are spread at 0.05 s instead.
TEST(ReadingTimes, SpaceTheReadingsOfAFetch) {
    const struct {
        int count;
        double started;
        double fetched;
        double timer;
        std::vector<double> times;
    } cases[] = {
        // Spread over the cycle, the first one step after its start.
        {4, 100.0, 101.0, 0.0, {100.25, 100.5, 100.75, 101.0}},
        {1, 100.0, 101.0, 0.0, {101.0}},
        // The timer's spacing, ending at the fetch.
        {3, 100.0, 101.0, 0.1, {100.8, 100.9, 101.0}},
        {3, 100.0, 100.25, 0.1, {100.05, 100.15, 100.25}},
        // Timer-paced readings that would not fit after the start: spread.
        {4, 100.0, 100.2, 0.1, {100.05, 100.1, 100.15, 100.2}},
        // A clock stepped back: nothing before the fetch.
        {2, 102.0, 101.0, 0.0, {101.0, 101.0}},
        {0, 100.0, 101.0, 0.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<double> times = readingTimes(c.count, c.started, c.fetched, c.timer);
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same i.
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9);
    }
}

class ReadingViewsTest : public OperatorTest {
  protected:
    // Null until start() has run; tests send settings through it that the panel has no part in.
    InstrumentProxy* dmm = nullptr;

    // The order matters: the system is described first, then the instrument is watched, and only
    // then does the panel start and open it.
    void start(int samples) {
        useSystem(kNoisySystem);
        dmm = &watch(kDmm);
        startPanel();
        dmm->sendToInstrument("SAMP:COUN " + std::to_string(samples) + "\n");
        // The sample count went straight to the instrument, so the instrument is chosen again for
        // the panel to take up the new setting.
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        ASSERT_TRUE(popups().empty());
    }

    // Copies the readings of the latest run only. Call it before the next acquisition, which fills
    // readingBuf anew.
    static std::vector<double> taken() {
        return {readingBuf, readingBuf + uutList[0].readingCount};
    }
};

// Two runs of 25 readings must add up to one trend and one set of statistics over 50.
TEST_F(ReadingViewsTest, TheTrendAndTheStatisticsAreThoseOfTheReadingsTaken) {
    start(25);
    std::vector<double> all;
    for (int run = 0; run < 2; ++run) {
        op::click(panelHandle, PANEL_ACQUIRE);
        ASSERT_TRUE(popups().empty());
        const std::vector<double> batch = taken();
        ASSERT_EQ(batch.size(), 25u);
        all.insert(all.end(), batch.begin(), batch.end());
    }

    const Points trend = graphPoints(PANEL_TREND, VAL_GRAPH_TRACE);
    // Compared exactly, without a tolerance: the trend must hold the very values in the buffer.
    EXPECT_EQ(trend.y, all);
    std::vector<double> numbers(all.size());
    // Readings are numbered from 1 and the count carries on across runs, so the second run covers
    // 26 to 50.
    std::iota(numbers.begin(), numbers.end(), 1.0);
    EXPECT_EQ(trend.x, numbers);

    // The meter shows the last reading. Its wording is checked by the table test above; here only
    // the panel's use of it is.
    const MeterText meter = meterText(all.back(), meterSettings(uutList[0]));
    EXPECT_EQ(textValue(panelHandle, PANEL_METER), meter.value + " " + meter.unit);
    EXPECT_EQ(textValue(panelHandle, PANEL_METER_RANGE), meter.range);

    // The statistics shown, against a direct computation.
    const double mean = std::accumulate(all.begin(), all.end(), 0.0) / all.size();
    double squares = 0.0;
    for (double v : all) squares += (v - mean) * (v - mean);
    // The sample deviation, dividing by n - 1, here 49; dividing by 50 would give a different
    // text.
    const double deviation = std::sqrt(squares / (all.size() - 1));
    const auto [low, high] = std::minmax_element(all.begin(), all.end());
    char expected[512];
    // The whole text is compared, so the number formats and line breaks have to match the panel's
    // exactly.
    std::snprintf(expected, sizeof expected,
                  "Count 50  Overloads 0\nMean %.7E  Std dev %.4E\n"
                  "Min %.7E  Max %.7E\nPeak-to-peak %.4E",
                  mean, deviation, *low, *high, *high - *low);
    EXPECT_EQ(textValue(panelHandle, PANEL_STATISTICS), expected);
    EXPECT_GT(deviation, 0.0) << "the readings have noise";

    // Every reading is in one bar of the histogram.
    const Points bars = graphPoints(PANEL_HISTOGRAM, VAL_GRAPH_BARS);
    // The bar heights are counts, so their sum shows that no reading is lost or counted twice, the
    // highest and lowest included.
    EXPECT_EQ(std::accumulate(bars.y.begin(), bars.y.end(), 0.0), 50.0);
    // The first bar is placed at the lowest reading.
    EXPECT_DOUBLE_EQ(bars.x.front(), *low);

    // Reset empties the window; the next run starts at reading 1.
    op::click(panelHandle, PANEL_STATS_RESET);
    EXPECT_TRUE(graphPoints(PANEL_TREND, VAL_GRAPH_TRACE).y.empty());
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_EQ(graphPoints(PANEL_TREND, VAL_GRAPH_TRACE).x.front(), 1.0);
    EXPECT_EQ(graphPoints(PANEL_TREND, VAL_GRAPH_TRACE).y, taken());
}

// Two runs of 25 make 50 readings and the window holds 30, so readings 21 to 50 remain: the last 5
// of the first run and all 25 of the second.
TEST_F(ReadingViewsTest, TheWindowKeepsTheLastNReadings) {
    start(25);
    op::typeAndConfirm(panelHandle, PANEL_PLOT_POINTS, "30");
    op::click(panelHandle, PANEL_ACQUIRE);
    const std::vector<double> first = taken();
    op::click(panelHandle, PANEL_ACQUIRE);
    const std::vector<double> second = taken();
    std::vector<double> last30(first.end() - 5, first.end());
    last30.insert(last30.end(), second.begin(), second.end());
    const Points trend = graphPoints(PANEL_TREND, VAL_GRAPH_TRACE);
    EXPECT_EQ(trend.y, last30);
    // Dropping old readings does not renumber the rest.
    EXPECT_EQ(trend.x.front(), 21.0);
    // Restores the default length, so that later tests do not start with a window of 30.
    op::typeAndConfirm(panelHandle, PANEL_PLOT_POINTS, std::to_string(kDefaultHistoryLength));
}

TEST_F(ReadingViewsTest, TheLimitsAreDrawnWhereSetAndTheFailuresMarked) {
    start(40);
    op::click(panelHandle, PANEL_ACQUIRE);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int shown = -1;
    double lower = 0.0;
    double upper = 0.0;
    GetGraphLimits(panelHandle, PANEL_TREND, &shown, &lower, &upper);
    EXPECT_EQ(shown, 0) << "no limit test";

    // The limits lie 5 mV either side of the nominal 1.25 V and are set before the limit test is
    // switched on.
    for (const char* setting :
         {"CALC:FUNC LIM\n", "CALC:LIM:UPP 1.255\n", "CALC:LIM:LOW 1.245\n", "CALC:STAT ON\n"})
        dmm->sendToInstrument(setting);
    // Choosing the instrument again lets the panel take up limits that were sent past it.
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_TRUE(popups().empty());
    for (int graph : {PANEL_TREND, PANEL_HISTOGRAM}) {
        GetGraphLimits(panelHandle, graph, &shown, &lower, &upper);
        EXPECT_EQ(shown, 1);
        EXPECT_DOUBLE_EQ(lower, 1.245);
        EXPECT_DOUBLE_EQ(upper, 1.255);
    }
    const Points trend = graphPoints(PANEL_TREND, VAL_GRAPH_TRACE);
    Points failed;
    // Judges the whole trend against the limits, whichever run a reading came from. A reading
    // exactly on a limit passes.
    for (std::size_t i = 0; i < trend.y.size(); ++i) {
        if (trend.y[i] > 1.255 || trend.y[i] < 1.245) {
            failed.x.push_back(trend.x[i]);
            failed.y.push_back(trend.y[i]);
        }
    }
    const Points marks = graphPoints(PANEL_TREND, VAL_GRAPH_MARKS);
    // Without a single failure the two comparisons below would hold for empty lists and prove
    // nothing.
    EXPECT_FALSE(failed.y.empty()) << "noise of 5 mV crosses limits 5 mV away";
    EXPECT_EQ(marks.x, failed.x);
    EXPECT_EQ(marks.y, failed.y);
}

// Opposite signs make a reading that lands in the wrong history show at once.
TEST_F(ReadingViewsTest, EachInstrumentHasItsOwnHistory) {
    useSystem(
        "VXI0::0::INSTR controller slot=0\n"
        "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 time_scale=10\n"
        "VXI0::32::INSTR rx4160 slot=3 noise=0 volt_dc=-2.5 time_scale=10\n");
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);
    op::chooseMenuItem(MENUBAR_INIT_ALL);
    ASSERT_EQ(numUUT, 2);
    // Takes away any messages left from opening both, so the check after the acquisitions sees
    // only theirs.
    popups();
    for (int uut : {0, 1}) {
        op::chooseItem(panelHandle, PANEL_UUT, uut);
        op::click(panelHandle, PANEL_ACQUIRE);
    }
    // A second run on instrument 1 alone makes the histories differ in length as well: one point
    // against two.
    op::chooseItem(panelHandle, PANEL_UUT, 1);
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());

    const struct {
        int uut;
        std::vector<double> readings;
    } expected[] = {{0, {1.25}}, {1, {-2.5, -2.5}}};
    // Switching back and forth must bring up each history intact, not just the one acquired last.
    for (const auto& e : expected) {
        op::chooseItem(panelHandle, PANEL_UUT, e.uut);
        const Points trend = graphPoints(PANEL_TREND, VAL_GRAPH_TRACE);
        ASSERT_EQ(trend.y.size(), e.readings.size()) << e.uut;
        for (std::size_t i = 0; i < trend.y.size(); ++i)
            EXPECT_NEAR(trend.y[i], e.readings[i], 1e-4);
    }
}
