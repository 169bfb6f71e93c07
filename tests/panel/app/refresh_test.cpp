// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The read-back of an instrument's settings: the snapping of range, aperture and integration
// time to their nominal values, and the branches of the calibration refresh.
#include <algorithm>

#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "panel_fixture.h"
#include "settings_refresh.h"
#include "startup.h"

namespace {

// Feeds chosen replies to the panel through a proxy and checks what the read-back stores in the
// instrument's record, shows on the panel and reports in message boxes. The snapping tests trigger
// the read-back by choosing the instrument again on the main panel, while the calibration tests
// call the query functions directly on the current record. Scripted replies stay in force until
// they are replaced or stopped, and the record carries over from one step to the next, so the
// order of the steps matters.
struct Reply {
    std::string query;
    std::string answer;
};

// One table row. The pointer to member lets a single loop check range, aperture and integration
// time alike, and an empty problemTitles means that no message box may appear.
struct NominalCase {
    const char* name;
    std::vector<std::string> settings;  // sent to the instrument first
    std::vector<Reply> replies;
    ViReal64 UutRecord::*field;
    double expected;
    std::vector<std::string> problemTitles;
};

// A snapping reply lies very close to its nominal value: 9.9999999999 is 1e-10 from 10 and becomes
// 10, while 10.001 is 1e-3 away, is kept and raises the problem box. The rows run in order on one
// instrument with no reset between them. The last row switches it to resistance, so a voltage row
// added after it would have to switch back first.
const NominalCase kNominalCases[] = {
    {"a range a hair below 10 V is exactly 10",
     {},
     {{"VOLT:RANG?\n", "+9.9999999999E+00\n"}},
     &UutRecord::range,
     10.0,
     {}},
    {"a range near no nominal value is kept and reported",
     {},
     {{"VOLT:RANG?\n", "+1.0001E+01\n"}},
     &UutRecord::range,
     10.001,
     {"Range query problem"}},
    {"an aperture near a nominal value snaps to it",
     {},
     {{"VOLT:APER?\n", "+1.66666700001E-02\n"}},
     &UutRecord::aperture,
     0.01666667,
     {}},
    {"an aperture near no nominal value is reported",
     {},
     {{"VOLT:APER?\n", "+1.7E-02\n"}},
     &UutRecord::aperture,
     0.017,
     {"Aperture query problem"}},
    {"an integration time near one cycle snaps to it",
     {},
     {{"VOLT:NPLC?\n", "+1.0000000001E+00\n"}},
     &UutRecord::nplc,
     1.0,
     {}},
    {"an integration time near no nominal value is reported",
     {},
     {{"VOLT:NPLC?\n", "+2.0E+00\n"}},
     &UutRecord::nplc,
     2.0,
     {"NPLC query problem"}},
    // In double precision nothing but 20000000 itself lies within the tolerance of it.
    {"the 20 MOhm range qualifies",
     {"FUNC:RES\n", "RES:RANG 20000000\n"},
     {},
     &UutRecord::range,
     20000000.0,
     {}},
};

// rfind from position 0 can match only at the start, so a message counts even when more text
// follows the prefix, but not when the prefix stands further inside.
int countStartingWith(const std::vector<std::string>& messages, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }));
}

}  // namespace

using RefreshTest = PanelTest;

TEST_F(RefreshTest, SnapsReadValuesToTheirNominalValuesOrReportsTheProblem) {
    // The proxy must be in place before startPanel opens the instrument.
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // A fixed range, so that the range ring shows the range itself.
    dmm.sendToInstrument("VOLT:RANG 10\n");
    for (const NominalCase& c : kNominalCases) {
        SCOPED_TRACE(c.name);
        // These go to the instrument without passing through the panel, which learns of them at
        // the read-back below.
        for (const std::string& setting : c.settings) dmm.sendToInstrument(setting);
        for (const Reply& r : c.replies) dmm.answer(r.query, r.answer);

        // Choosing the instrument again reads it back and redraws.
        op::chooseItem(panelHandle, PANEL_UUT, 0);

        std::vector<std::string> titles;
        // popups() also empties the record, so each row sees just its own message boxes.
        for (const auto& popup : popups()) {
            titles.push_back(popup.title);
            EXPECT_EQ(popup.text, "This should never show, so something is wrong.") << popup.title;
        }
        EXPECT_EQ(titles, c.problemTitles);
        // The comparison is exact on purpose: a snapped field must hold the nominal number itself,
        // and 9.9999999999 left in place of 10.0 would fail.
        EXPECT_EQ(uutList[0].*c.field, c.expected);
        // Otherwise a scripted reply would reach the next row: the 10.001 of the second row would
        // raise the range problem again in the aperture row.
        for (const Reply& r : c.replies) dmm.stopAnswering(r.query);
    }
}

TEST_F(RefreshTest, TheRangeRingShowsTheSnappedRange) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    dmm.sendToInstrument("VOLT:RANG 10\n");
    dmm.answer("VOLT:RANG?\n", "+9.9999999999E+00\n");

    op::chooseItem(panelHandle, PANEL_UUT, 0);

    EXPECT_TRUE(popups().empty());
    // The ring shows the range itself only with auto range off, which the fixed range sent above
    // ensures.
    EXPECT_EQ(uutList[0].autoRange, 0);
    EXPECT_EQ(doubleValue(panelHandle, PANEL_RANGE), 10.0);
    EXPECT_EQ(itemLabels(panelHandle, PANEL_RANGE),
              (std::vector<std::string>{"300V", "100V", "10V", "1V", "100mV", "Auto Range"}));
}

TEST_F(RefreshTest, CalibrationRefreshReadsTheZeroOnlyInDcVoltsAndTheCodeOnlyWhileUnsecured) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    UutRecord* uut = currentRecord();
    ASSERT_NE(uut, nullptr);
    // The first step relies on DC volts, the function in which the zero is read.
    ASSERT_EQ(uut->function, kprx4160_FUNC_VOLT_DC);

    dmm.answer("CAL:SEC:STAT?", "0\n");
    dmm.answer("CAL:SEC:CODE?", "ABC123\n");
    dmm.clearMessages();
    queryDMMcal(uut);
    EXPECT_EQ(countStartingWith(dmm.messages(), "CAL:ZERO?"), 1);
    EXPECT_EQ(dmm.count("CAL:SEC:CODE?"), 1);
    EXPECT_STREQ(uut->secCode, "ABC123");

    // The record's function is changed through a read-back, not by hand. The security state is
    // still answered with 0, so the function is the one condition that differs from the first
    // step.
    dmm.answer("FUNC?\n", "\"VOLT:AC\"\n");
    queryDMM(uut);
    ASSERT_EQ(uut->function, kprx4160_FUNC_VOLT_AC);
    // With no zero query sent, the old value must survive the refresh.
    const ViReal64 zeroBefore = uut->calZeroValue;
    dmm.clearMessages();
    queryDMMcal(uut);
    EXPECT_EQ(countStartingWith(dmm.messages(), "CAL:ZERO?"), 0);
    EXPECT_EQ(uut->calZeroValue, zeroBefore);

    // The scripted code reply is still in place, so a count of 0 below shows that the code was not
    // asked for.
    dmm.answer("CAL:SEC:STAT?", "1\n");
    dmm.clearMessages();
    queryDMMcal(uut);
    EXPECT_EQ(uut->calSecState, 1);
    EXPECT_EQ(dmm.count("CAL:SEC:CODE?"), 0);
    EXPECT_STREQ(uut->secCode, "ABC123") << "a secured instrument keeps the last code";
    EXPECT_TRUE(popups().empty());
}

TEST_F(RefreshTest, TheLinearCalibrationFlagIsSetOnlyByTheReply251) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    UutRecord* uut = currentRecord();
    ASSERT_NE(uut, nullptr);
    const struct {
        const char* reply;
        ViInt32 flag;
    } cases[] = {{"251\n", 1}, {"250\n", 0}, {"252\n", 0}};
    // 251 comes first, so the flag is 1 when 250 is read and must be cleared, not just left unset.
    // The neighbours on both sides rule out a comparison by threshold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        dmm.answer("MFGTEST? 20", c.reply);
        dmm.clearMessages();
        queryDMMcalLin(uut);
        EXPECT_EQ(uut->mfgTest[20], c.flag);
        // 20, 22, 23, 32, then the three tables interleaved by entry.
        EXPECT_EQ(dmm.count("MFGTEST? 10 15"), 1);
        EXPECT_EQ(dmm.count("MFGTEST? 12 0"), 1);
    }
    EXPECT_TRUE(popups().empty());
}
