// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Taking readings: the cycle against the simulated instrument in real time, the lamps that
// follow it, the reading or the list, register reads with their overflow flags, continuous
// mode, the abort, and cycles that end when the instruments go away.
#include <rxui_testing.h>
#include <rxvisa/testdevice.h>
#include <sim/rx4160.h>

#include <chrono>
#include <cstdio>
#include <tuple>

#include <Rxpanel.h>
#include <userint.h>

#include "acquisition.h"
#include "instrument_table.h"
#include "operator_fixture.h"
#include "startup.h"

namespace {

constexpr const char* kDmm = "VXI0::24::INSTR";
// Readings without noise, the clock ten times as fast as real time.
constexpr const char* kQuietSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 time_scale=10\n";
// Time stands still until the test moves it: the instrument waits in any state for as long as
// the test likes.
constexpr const char* kManualClockSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 clock=manual\n";

constexpr const char* kConditionPoll = "STAT:OPER:COND?";

std::shared_ptr<sim::Rx4160Controls> simulatedDmm() {
    return sim::rx4160Controls(rxvisa::simulatedDevice(kDmm));
}

using Lamps = std::tuple<int, int, int>;  // arm, trigger, measuring

}  // namespace

class AcquisitionTest : public OperatorTest {
  protected:
    // Sends `settings` to the instrument and redraws, so that the record holds them.
    void configure(InstrumentProxy& dmm, const std::vector<std::string>& settings) {
        for (const std::string& setting : settings) dmm.sendToInstrument(setting);
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        dmm.clearMessages();
    }

    static Lamps lamps() {
        return {intValue(panelHandle, PANEL_ARM_LED), intValue(panelHandle, PANEL_TRIG_LED),
                intValue(panelHandle, PANEL_MEAS_LED)};
    }

    void expectIdle() {
        EXPECT_EQ(intValue(panelHandle, PANEL_ACQUIRE), 1);
        EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Run");
        EXPECT_EQ(lamps(), Lamps(0, 0, 0));
    }

    // The list's lines after the first, which tells how many readings follow.
    static std::string countLine() {
        char line[512] = "";
        GetTextBoxLine(panelHandle, PANEL_READINGS, 0, line);
        return line;
    }

    static std::vector<std::string> readingLines() {
        int count = 0;
        EXPECT_GE(GetNumTextBoxLines(panelHandle, PANEL_READINGS, &count), 0);
        std::vector<std::string> lines;
        for (int i = 1; i < count; ++i) {
            char line[512] = "";
            GetTextBoxLine(panelHandle, PANEL_READINGS, i, line);
            lines.emplace_back(line);
        }
        return lines;
    }
};

TEST_F(AcquisitionTest, ACycleTriggersInSoftwareOnlyForBusAndHold) {
    useSystem(kQuietSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    const struct {
        const char* source;
        int softwareTriggers;
        bool externalEdge;  // an edge at the trigger input once the instrument waits for it
    } cases[] = {{"BUS", 1, false}, {"HOLD", 1, false}, {"IMM", 0, false}, {"EXT", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        configure(dmm, {std::string("TRIG:SOUR ") + c.source + "\n"});
        EventScript script;
        if (c.externalEdge) {
            script.when([] { return (uutList[0].regOperCondition & 32) != 0; },
                        [] { simulatedDmm()->externalTriggerEdge(false); });
        }

        op::click(panelHandle, PANEL_ACQUIRE);

        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(dmm.count("INIT:IMM\n"), 1);
        EXPECT_EQ(dmm.count("TRIG:IMM\n"), c.softwareTriggers);
        EXPECT_EQ(dmm.count("FETC?\n"), 1);
        EXPECT_GT(dmm.count(kConditionPoll), 0);
        EXPECT_EQ(dmm.count("ABOR\n"), 0);
        EXPECT_NEAR(doubleValue(panelHandle, PANEL_READING), 1.25, 1e-4);
        EXPECT_EQ(textValue(panelHandle, PANEL_UNITS), "V");
        EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), 0) << "no register read yet";
        EXPECT_EQ(uutList[0].readingCount, 1);
        expectIdle();
    }
}

TEST_F(AcquisitionTest, TheLampsFollowArmTriggerAndMeasurement) {
    useSystem(kManualClockSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    configure(dmm, {"TRIG:SOUR BUS\n"});
    auto clock = simulatedDmm();
    std::vector<Lamps> seen;
    auto pollsFrom = [&dmm](int polls) {
        return [&dmm, polls] { return dmm.count(kConditionPoll) >= polls; };
    };

    // The range-change delay (0.5 ms) is the arm, the trigger delay (1.5 ms) and one power-line
    // cycle the measurement.
    EventScript script;
    script
        .when(pollsFrom(3),
              [&] {
                  seen.push_back(lamps());
                  clock->advanceClock(std::chrono::milliseconds(1));
              })
        .when([&] { return dmm.received("TRIG:IMM\n") && std::get<1>(lamps()) == 0; },
              [&] {
                  seen.push_back(lamps());
                  clock->advanceClock(std::chrono::milliseconds(100));
              });
    op::click(panelHandle, PANEL_ACQUIRE);

    EXPECT_TRUE(script.finished());
    // Each lamp shows its own bit: while arming the instrument does not wait for a trigger.
    EXPECT_EQ(seen, (std::vector<Lamps>{{1, 0, 1}, {0, 0, 1}}));
    EXPECT_TRUE(popups().empty());
    EXPECT_NEAR(doubleValue(panelHandle, PANEL_READING), 1.25, 1e-4);
    expectIdle();
}

TEST_F(AcquisitionTest, SeveralReadingsFillTheListWithOneLineEach) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    configure(dmm, {"SAMP:COUN 3\n"});
    ASSERT_FALSE(visible(panelHandle, PANEL_READING));
    ResetTextBox(panelHandle, PANEL_READINGS, "left over\nfrom before");
    dmm.answer("FETC?\n", "+1.5E+00,+2.5E+00,+3.5E+00\n");
    const double before = doubleValue(panelHandle, PANEL_READING);

    op::click(panelHandle, PANEL_ACQUIRE);

    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(countLine(), "3 readings");
    EXPECT_EQ(readingLines(), (std::vector<std::string>{"1.500000E+00 (0)", "2.500000E+00 (1)",
                                                        "3.500000E+00 (2)"}));
    EXPECT_EQ(doubleValue(panelHandle, PANEL_READING), before)
        << "the single reading is left as it was";
    EXPECT_EQ(uutList[0].readingCount, 3);
}

TEST_F(AcquisitionTest, ReadingsNeverOverrunTheBuffersAndEachLineHoldsItsWholeText) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    configure(dmm, {"SAMP:COUN 5\n"});

    // The overload value and anything beyond it is marked; the longest reading still shows whole
    // with its index, and a small one keeps its digits.
    dmm.answer("FETC?\n", "-9.9E+37,+1.0E+300,-1.2345678E-300,+3.0E-05,+1.25E+00\n");
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_EQ(countLine(), "5 readings");
    EXPECT_EQ(readingLines(),
              (std::vector<std::string>{"OVLD (0)", "OVLD (1)", "-1.234568E-300 (2)",
                                        "3.000000E-05 (3)", "1.250000E+00 (4)"}));
    EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), 1) << "the lamp shows the overload too";

    // More readings than the instrument's memory holds: the rest is read and dropped.
    std::string many;
    for (int i = 0; i < kReadingCapacity + 5; ++i)
        many += (i == 0 ? "" : ",") + std::to_string(i % 10) + ".0";
    dmm.answer("FETC?\n", many + "\n");
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(uutList[0].readingCount, kReadingCapacity);
    EXPECT_EQ(readingBuf[kReadingCapacity - 1], (kReadingCapacity - 1) % 10);
    EXPECT_EQ(readingLines().size(), static_cast<std::size_t>(kReadingCapacity));
    // The next query gets its own reply.
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    EXPECT_TRUE(popups().empty());
}

TEST_F(AcquisitionTest, RegisterReadsFromTheInstrumentsFifoFlagOverloads) {
    useSystem(kQuietSystem);
    startPanel();
    auto device = rxvisa::simulatedDevice(kDmm);
    device->write("VOLT:RANG 10;:SAMP:COUN 3\n", true);
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    op::chooseItem(panelHandle, PANEL_READ_TYPE, 1);
    ASSERT_EQ(uutList[0].traceFeed, kprx4160_TRAC_FEED_REG);

    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(uutList[0].readingCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(readingBuf[i], 1.25, 1e-4) << i;
    EXPECT_EQ(readingLines().size(), 3u);
    EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), 0);

    sim::rx4160Controls(device)->setInput(sim::Rx4160Controls::Channel::A,
                                          sim::Rx4160Controls::Function::VoltageDc, 50.0);
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), 1);

    // A message read leaves the flags as the last register read left them.
    op::chooseItem(panelHandle, PANEL_READ_TYPE, 0);
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(readingBuf[0], 9.9e37);
    EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), 1);
}

TEST_F(AcquisitionTest, OneFlaggedRegisterReadingAnywhereLightsTheOverflowLamp) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    configure(dmm, {"VOLT:RANG 10\n", "SAMP:COUN 3\n"});
    op::chooseItem(panelHandle, PANEL_READ_TYPE, 1);
    rxvisa::TestDevice& fifo = dmm.device();
    // 1.5 V on the 10 V range (scale code 3): raw 0x47A120; bit 14 of the high word flags an
    // overload.
    constexpr std::uint16_t kHigh = 0x0347, kLow = 0xA120, kPositiveOverload = 0x4000;
    const struct {
        const char* name;
        std::vector<std::uint16_t> highWords;
        int overflow;
        std::vector<std::string> lines;
    } cases[] = {{"no flag",
                  {kHigh, kHigh, kHigh},
                  0,
                  {"1.500000E+00 (0)", "1.500000E+00 (1)", "1.500000E+00 (2)"}},
                 {"the middle reading flagged",
                  {kHigh, kHigh | kPositiveOverload, kHigh},
                  1,
                  {"1.500000E+00 (0)", "OVLD (1)", "1.500000E+00 (2)"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fifo.queueRegister16(0x24, {0, 0, 0});
        fifo.setRegister16(0x24, 1);  // empty once the three are read
        fifo.queueRegister16(0x20, c.highWords);
        fifo.queueRegister16(0x22, {kLow, kLow, kLow});

        op::click(panelHandle, PANEL_ACQUIRE);

        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(uutList[0].readingCount, 3);
        EXPECT_EQ(readingLines(), c.lines);
        EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), c.overflow);
    }

    // An empty FIFO is reported, and nothing is shown.
    op::click(panelHandle, PANEL_ACQUIRE);
    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].text.rfind(
            "Function Origin: getInstrData\nDriver Function Called: kprx4160_reg_read\n\n", 0),
        0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("FIFO was empty"), std::string::npos);
    EXPECT_EQ(readingLines().size(), 3u);
}

TEST_F(AcquisitionTest, ContinuousCyclesRepeatUntilTheSwitchIsTurnedOff) {
    useSystem(kQuietSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    dmm.clearMessages();
    setSwitch(panelHandle, PANEL_CONTINUOUS, true);

    EventScript script;
    script.when([&] { return dmm.count("INIT:IMM\n") >= 3; },
                [] { setSwitch(panelHandle, PANEL_CONTINUOUS, false); });
    op::click(panelHandle, PANEL_ACQUIRE);

    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
    // The cycle under way when the switch went off is completed, and no other starts.
    EXPECT_EQ(dmm.count("INIT:IMM\n"), 3);
    EXPECT_EQ(dmm.count("FETC?\n"), 3);
    expectIdle();
}

TEST_F(AcquisitionTest, AbortWhileWaitingForArmStopsAtOnce) {
    useSystem(kManualClockSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    dmm.clearMessages();

    EventScript script;
    script.when([&] { return dmm.count(kConditionPoll) >= 3; },
                [] {
                    EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Abort");
                    EXPECT_EQ(std::get<0>(lamps()), 1);
                    op::click(panelHandle, PANEL_ACQUIRE);
                });
    op::click(panelHandle, PANEL_ACQUIRE);

    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(dmm.count("ABOR\n"), 1);
    EXPECT_EQ(dmm.count("FETC?\n"), 0);
    EXPECT_EQ(messagesAfter(dmm.messages(), "ABOR\n"), std::vector<std::string>{"*ESR?"})
        << "nothing follows the abort";
    expectIdle();
}

// Closing the instruments or quitting inside the cycle's event processing releases the table;
// the measurement is aborted before the sessions close, the cycle ends without another command
// to the instrument (the sanitizer build also proves it never touches the released records), and
// the button goes back to rest.
class InstrumentsGoAwayTest : public AcquisitionTest {
  protected:
    void runAndTakeAway(const std::function<void()>& takeAway) {
        useSystem(kManualClockSystem);
        InstrumentProxy& dmm = watch(kDmm);
        startPanel();
        dmm.clearMessages();
        std::size_t sentBefore = 0;

        EventScript script;
        script.when([&] { return dmm.count(kConditionPoll) >= 3; },
                    [&] {
                        takeAway();
                        sentBefore = dmm.messages().size();
                    });
        op::click(panelHandle, PANEL_ACQUIRE);

        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(uutList, nullptr);
        EXPECT_EQ(dmm.messages().size(), sentBefore);
        EXPECT_EQ(dmm.count("ABOR\n"), 1) << "the measurement is aborted before the close";
        expectIdle();
    }
};

TEST_F(InstrumentsGoAwayTest, ClosingTheInstrumentsEndsTheCycle) {
    runAndTakeAway([] { op::chooseMenuItem(MENUBAR_CLOSE); });
    EXPECT_FALSE(rxui::takeQuitRequest(nullptr));
}

TEST_F(InstrumentsGoAwayTest, QuittingEndsTheCycle) {
    runAndTakeAway([] { op::closeWindow(panelHandle); });
    EXPECT_TRUE(rxui::takeQuitRequest(nullptr));
}

TEST_F(AcquisitionTest, BusAndHoldGiveEveryTriggerOfTheTriggerCount) {
    useSystem(kQuietSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    for (const char* source : {"BUS", "HOLD"}) {
        SCOPED_TRACE(source);
        configure(dmm, {std::string("TRIG:SOUR ") + source + ";COUN 3\n"});
        ASSERT_EQ(uutList[0].trigCount, 3);
        // At every pass of the events the trigger lamp shows the bit last polled.
        int passes = 0;
        int mismatches = 0;
        EventScript script;
        script.when(
            [&] {
                ++passes;
                const int waiting = (uutList[0].regOperCondition & 32) != 0 ? 1 : 0;
                if (intValue(panelHandle, PANEL_TRIG_LED) != waiting) ++mismatches;
                return false;
            },
            [] {});

        op::click(panelHandle, PANEL_ACQUIRE);

        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(dmm.count("TRIG:IMM\n"), 3);
        EXPECT_EQ(dmm.count("ABOR\n"), 0);
        EXPECT_EQ(uutList[0].readingCount, 3);
        EXPECT_EQ(readingLines().size(), 3u);
        EXPECT_GT(passes, 0);
        EXPECT_EQ(mismatches, 0) << "the lamp shows the bit it names";
        // Three readings of a power-line cycle each, at a tenth of real time: the status is
        // polled at a steady pace, not as fast as the instrument answers.
        EXPECT_LT(dmm.count(kConditionPoll), 200);
        expectIdle();
    }
}

TEST_F(AcquisitionTest, ACycleThatNeverCompletesIsReportedOnceAndAborted) {
    // The clock stands still: the instrument never finishes the measurement it was triggered for.
    useSystem(kManualClockSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    configure(dmm, {"TRIG:SOUR IMM\n"});
    setSwitch(panelHandle, PANEL_CONTINUOUS, true);

    op::click(panelHandle, PANEL_ACQUIRE);

    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Acquisition Time-out");
    EXPECT_NE(boxes[0].text.find("did not complete"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(dmm.count("ABOR\n"), 1);
    EXPECT_EQ(dmm.count("INIT:IMM\n"), 1) << "the run ends rather than repeating";
    expectIdle();
}

TEST_F(AcquisitionTest, AReadingIsBlankedOnceAnotherInstrumentOrFunctionIsShown) {
    useSystem(
        "VXI0::0::INSTR controller slot=0\n"
        "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 time_scale=10\n"
        "VXI0::32::INSTR rx4160 slot=3 noise=0 volt_dc=2.5 time_scale=10\n");
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);
    op::chooseMenuItem(MENUBAR_INIT_ALL);
    ASSERT_EQ(numUUT, 2);
    ASSERT_TRUE(popups().empty());
    auto expectBlank = [] {
        EXPECT_EQ(doubleValue(panelHandle, PANEL_READING), 0.0);
        EXPECT_EQ(textValue(panelHandle, PANEL_UNITS), "");
    };

    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_NEAR(doubleValue(panelHandle, PANEL_READING), 1.25, 1e-4);
    // The record's own refresh keeps it.
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    EXPECT_NEAR(doubleValue(panelHandle, PANEL_READING), 1.25, 1e-4);

    op::chooseItem(panelHandle, PANEL_UUT, 1);
    expectBlank();

    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_NEAR(doubleValue(panelHandle, PANEL_READING), 2.5, 1e-4);
    op::chooseItem(panelHandle, PANEL_FUNCTION, kprx4160_FUNC_VOLT_AC);
    expectBlank();
    EXPECT_TRUE(popups().empty());
}

TEST_F(AcquisitionTest, AnOverloadedSingleReadingIsMarkedWhereItsUnitStands) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    dmm.answerOnce("FETC?\n", "+9.9E+37\n");
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_EQ(textValue(panelHandle, PANEL_UNITS), "OVLD");
    EXPECT_EQ(intValue(panelHandle, PANEL_OVERFLOW), 1);

    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_EQ(textValue(panelHandle, PANEL_UNITS), "V");
    EXPECT_TRUE(popups().empty());
}
