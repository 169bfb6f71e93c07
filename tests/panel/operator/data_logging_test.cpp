// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Readings saved and logged: the files read back equal the readings the instrument gave, with
// the instrument's identity and settings in the header; the clipboard gets them as tab-separated
// text; a log file that cannot be written ends the log with a message, not the acquisition.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <rxui_testing.h>
#include <sstream>

#include <Rxpanel.h>
#include <userint.h>

#include "acquisition.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "operator_fixture.h"
#include "popup_hook.h"
#include "reading_history.h"
#include "startup.h"

namespace {

// Runs acquisitions on a simulated instrument, reads back what was saved, logged or copied, and
// compares it with readingBuf. That buffer holds only the latest run, so tests over several runs
// copy it with taken() after each one. DataLoggingTest works on one fixed system through start(),
// while ReadingTimesTest brings its own systems and settings and compares timestamps. In both, the
// system is described before the panel starts, and a file name is queued before the menu item that
// asks for it.
constexpr const char* kDmm = "VXI0::24::INSTR";
// The input is negative and noisy, so the comparisons cover the sign, and a lost, repeated or
// swapped reading shows up.
constexpr const char* kSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 volt_dc=-0.731 noise=200 seed=11 time_scale=10\n";

// The three vectors run in parallel, with one entry in each for every data row; header holds the
// "# key: value" lines above them.
struct CsvFile {
    std::map<std::string, std::string> header;
    std::string columns;
    std::vector<double> values;
    std::vector<long> numbers;
    std::vector<double> times;  // seconds since the epoch
};

// "2026-12-21T15:04:05.123456Z" in seconds since the epoch.
double secondsOf(const std::string& iso) {
    std::tm utc{};
    int micros = 0;
    // All seven fields must be read. The fraction is taken as a whole number of microseconds, so
    // it needs six digits: .123456 gives 123456, but .5 would give 5 microseconds. The length
    // check in readCsv keeps shorter fractions out.
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d.%6dZ", &utc.tm_year, &utc.tm_mon,
                          &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &micros),
              7)
        << iso;
    // std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm takes the fields as UTC; mktime would shift them by the local time zone. A double
    // still resolves present-day epoch seconds to about a quarter of a microsecond, finer than the
    // tolerances used below.
    return static_cast<double>(timegm(&utc)) + micros * 1e-6;
}

CsvFile readCsv(const std::string& path) {
    CsvFile csv;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            // Splits at the first colon followed by a space, so a value may hold colons itself: "#
            // function: VOLT:DC" gives the key "function" and the value "VOLT:DC".
            const std::size_t colon = line.find(": ");
            csv.header[line.substr(2, colon - 2)] = line.substr(colon + 2);
        } else if (csv.columns.empty()) {
            // The first line without the "# " prefix names the columns, and each line after it is
            // a reading.
            csv.columns = line;
        } else {
            std::istringstream fields(line);
            std::string number, time, value, overload;
            std::getline(fields, number, ',');
            std::getline(fields, time, ',');
            std::getline(fields, value, ',');
            std::getline(fields, overload, ',');
            EXPECT_EQ(time.size(), 27u) << time;  // 2026-12-21T15:04:05.123456Z
            // None of the simulated inputs overloads the instrument, so each row must say 0.
            EXPECT_EQ(overload, "0");
            csv.numbers.push_back(std::stol(number));
            csv.values.push_back(std::stod(value));
            csv.times.push_back(secondsOf(time));
        }
    }
    return csv;
}

}  // namespace

class DataLoggingTest : public OperatorTest {
  protected:
    // Fresh for each test, and removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
    InstrumentProxy* dmm = nullptr;

    void start() {
        useSystem(kSystem);
        dmm = &watch(kDmm);
        startPanel();
        // These settings go past the panel, which does not know them until the instrument is
        // chosen again below. The saved header is later checked for both the 12 and AVER.
        dmm->sendToInstrument("SAMP:COUN 12\n");
        dmm->sendToInstrument("CALC:FUNC AVER\n");
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        ASSERT_TRUE(popups().empty());
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Returns a copy, so the next acquisition can overwrite readingBuf without changing the
    // result.
    static std::vector<double> taken() {
        return {readingBuf, readingBuf + uutList[0].readingCount};
    }
};

TEST_F(DataLoggingTest, SavedReadingsReadBackAsTheInstrumentGaveThem) {
    start();
    op::click(panelHandle, PANEL_ACQUIRE);
    std::vector<double> all = taken();
    op::click(panelHandle, PANEL_ACQUIRE);
    const std::vector<double> second = taken();
    all.insert(all.end(), second.begin(), second.end());
    ASSERT_EQ(all.size(), 24u);

    // The menu item is the same for both files; the extension of the chosen name decides between
    // CSV and JSON.
    rxui::queuePromptAnswer(path("readings.csv"));
    op::chooseMenuItem(MENUBAR_SAVE);
    rxui::queuePromptAnswer(path("readings.json"));
    op::chooseMenuItem(MENUBAR_SAVE);
    EXPECT_EQ(popups().size(), 2u) << "the two file choices, and no message";

    const CsvFile csv = readCsv(path("readings.csv"));
    EXPECT_EQ(csv.columns, "number,time,value,overload");
    // Compared without a tolerance: the file must carry enough digits for each double to come back
    // exactly, so a value rounded on output fails here.
    EXPECT_EQ(csv.values, all);
    EXPECT_EQ(csv.numbers.front(), 1);
    // Numbering runs on across the two acquisitions of 12 and does not start again at 1.
    EXPECT_EQ(csv.numbers.back(), 24);
    const std::map<std::string, std::string> expected = {
        {"instrument", kDmm},      {"function", "VOLT:DC"}, {"sample count", "12"},
        {"calc function", "AVER"}, {"math", "OFF"},         {"trigger source", "IMM"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(csv.header.at(key), value) << key;
    // For these entries only their presence is checked, not their values.
    for (const char* key : {"identity", "range", "resolution", "aperture", "nplc", "trigger count",
                            "sample timer", "math factor", "calc upper limit"})
        EXPECT_EQ(csv.header.count(key), 1u) << key;
    EXPECT_FALSE(csv.header.at("identity").empty());

    std::ifstream jsonFile(path("readings.json"));
    const std::string text((std::istreambuf_iterator<char>(jsonFile)), {});
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray readings = json.object()["readings"].toArray();
    // A missing "readings" key gives an empty array, so the size has to be asserted before the
    // elements are read.
    ASSERT_EQ(readings.size(), 24);
    for (int i = 0; i < readings.size(); ++i)
        EXPECT_EQ(readings[i].toObject()["value"].toDouble(), all[i]) << i;
    EXPECT_EQ(json.object()["settings"].toObject()["function"].toString(), "VOLT:DC");

    op::chooseMenuItem(MENUBAR_COPY);
    char clipboard[8192] = "";
    ClipboardGetText(clipboard, sizeof clipboard);
    std::istringstream lines(clipboard);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "number\ttime\tvalue\toverload");
    std::vector<double> copied;
    // The value is the last field but one. The overload flag is a single character, so its tab
    // sits at size() - 2, and a search backwards from size() - 3 finds the tab in front of the
    // value instead. stod then stops at the tab behind the value.
    while (std::getline(lines, line))
        copied.push_back(std::stod(line.substr(line.rfind('\t', line.size() - 3) + 1)));
    EXPECT_EQ(copied, all);
}

TEST_F(DataLoggingTest, ALogAppendsEveryFetchOfAContinuousRun) {
    start();
    rxui::queuePromptAnswer(path("log.csv"));
    op::chooseMenuItem(MENUBAR_LOG);
    ASSERT_EQ(popups().size(), 1u);
    int checked = 0;
    GetMenuBarAttribute(menuBarHandle, MENUBAR_LOG, ATTR_CHECKED, &checked);
    EXPECT_EQ(checked, 1);

    std::vector<double> all;
    int fetches = 0;
    EventScript script;
    // The click on PANEL_ACQUIRE below returns only when the continuous run is over, so the run
    // has to be stopped from within by this script. Step i waits for fetch i + 1 with its 12
    // readings in place, and the third step switches continuous off.
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the condition is evaluated after the loop has moved on.
        script.when([&, i] { return dmm->count("FETC?\n") > i && uutList[0].readingCount == 12; },
                    [&] {
                        ++fetches;
                        if (fetches == 3) setSwitch(panelHandle, PANEL_CONTINUOUS, false);
                    });
    }
    setSwitch(panelHandle, PANEL_CONTINUOUS, true);
    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_TRUE(popups().empty());
    const int runs = dmm->count("FETC?\n");
    // A lower bound only, so a further fetch before the switch takes effect is allowed; the row
    // count below uses the actual number.
    EXPECT_GE(runs, 3);

    // What is in the file while the log still runs: every reading shown so far.
    const CsvFile csv = readCsv(path("log.csv"));
    EXPECT_EQ(csv.columns, "number,time,value,overload");
    EXPECT_EQ(static_cast<int>(csv.values.size()), runs * 12);
    const std::vector<double> last = taken();
    EXPECT_EQ(std::vector<double>(csv.values.end() - 12, csv.values.end()), last);
    EXPECT_EQ(csv.header.at("instrument"), kDmm);

    // The same menu item that started the log ends it, and no file is asked for this time.
    op::chooseMenuItem(MENUBAR_LOG);
    GetMenuBarAttribute(menuBarHandle, MENUBAR_LOG, ATTR_CHECKED, &checked);
    EXPECT_EQ(checked, 0);
    // One more acquisition must leave the number of rows as it was.
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_EQ(readCsv(path("log.csv")).values.size(), csv.values.size()) << "ended";
}

// The log takes every reading of a fetch, also when the plots hold fewer.
TEST_F(DataLoggingTest, ALogKeepsEveryReadingWhateverThePlotsHold) {
    start();
    // Ten points are fewer than the 12 readings of one fetch, so a log filled from what the plots
    // keep would lose readings from each run.
    op::typeAndConfirm(panelHandle, PANEL_PLOT_POINTS, "10");
    rxui::queuePromptAnswer(path("log.csv"));
    op::chooseMenuItem(MENUBAR_LOG);
    op::click(panelHandle, PANEL_ACQUIRE);
    const std::vector<double> first = taken();
    op::click(panelHandle, PANEL_ACQUIRE);
    std::vector<double> all = taken();
    // The first run goes in front, to match the order of the rows in the file.
    all.insert(all.begin(), first.begin(), first.end());
    op::chooseMenuItem(MENUBAR_LOG);
    EXPECT_EQ(popups().size(), 1u) << "the file choice, and no message";
    const CsvFile csv = readCsv(path("log.csv"));
    EXPECT_EQ(csv.values, all);
    ASSERT_EQ(csv.numbers.size(), 24u);
    EXPECT_EQ(csv.numbers.front(), 1);
    EXPECT_EQ(csv.numbers.back(), 24);
    // Puts the default length back so that the shortened history does not outlast the test.
    op::typeAndConfirm(panelHandle, PANEL_PLOT_POINTS, std::to_string(kDefaultHistoryLength));
}

TEST_F(DataLoggingTest, AFileThatCannotBeWrittenEndsTheLogNotTheAcquisition) {
    start();
    // On Linux this device can be opened but refuses each write as if the disk were full, so the
    // log starts normally and fails only when data is written.
    rxui::queuePromptAnswer("/dev/full");
    op::chooseMenuItem(MENUBAR_LOG);
    ASSERT_EQ(popups().size(), 1u);
    op::click(panelHandle, PANEL_ACQUIRE);
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Logging stopped");
    EXPECT_NE(shown[0].text.find("/dev/full"), std::string::npos) << shown[0].text;
    int checked = 1;
    // checked is preset to 1, so the 0 expected next must come from the menu bar.
    GetMenuBarAttribute(menuBarHandle, MENUBAR_LOG, ATTR_CHECKED, &checked);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(taken().size(), 12u) << "the readings were still shown";
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty()) << "told once";

    // A directory that does not exist: told at once, nothing started.
    rxui::queuePromptAnswer(path("missing/log.csv"));
    op::chooseMenuItem(MENUBAR_LOG);
    const auto refused = popups();
    // Box 0 is the file choice and box 1 the refusal, which here comes without any acquisition.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1].title, "Log to file");
    rxui::queuePromptAnswer(path("missing/readings.csv"));
    op::chooseMenuItem(MENUBAR_SAVE);
    const auto unsaved = popups();
    ASSERT_EQ(unsaved.size(), 2u);
    EXPECT_NE(unsaved[1].text.find("cannot be written"), std::string::npos);
}

// Each reading of a fetch has its own time: the sample timer's spacing when the timer paces the
// readings, else an even spread over the cycle, the last at the fetch. The trend against time
// and the saved and logged files show the same times.
class ReadingTimesTest : public DataLoggingTest {
  protected:
    // Two runs of `perFetch` readings on the instrument `system` describes, with `settings`.
    void expectOwnTimes(const char* system, const std::vector<const char*>& settings,
                        std::size_t perFetch, double timer) {
        useSystem(system);
        dmm = &watch(kDmm);
        startPanel();
        // Sent past the panel, so choosing the instrument again has to follow for the panel to
        // read them.
        for (const char* setting : settings) dmm->sendToInstrument(setting);
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        op::chooseItem(panelHandle, PANEL_PLOT_X, 1);  // against time
        rxui::queuePromptAnswer(path("log.csv"));
        op::chooseMenuItem(MENUBAR_LOG);
        // Wall-clock times around each click, between which the timestamps of that run must fall.
        double before[2] = {};
        double after[2] = {};
        for (int run = 0; run < 2; ++run) {
            before[run] = wallClockSeconds();
            op::click(panelHandle, PANEL_ACQUIRE);
            after[run] = wallClockSeconds();
            ASSERT_EQ(taken().size(), perFetch);
        }
        rxui::queuePromptAnswer(path("saved.csv"));
        op::chooseMenuItem(MENUBAR_SAVE);
        ASSERT_EQ(popups().size(), 2u) << "the two file choices, and no message";

        const CsvFile file = readCsv(path("saved.csv"));
        ASSERT_EQ(file.times.size(), 2 * perFetch);
        // Equal without a tolerance, so the log and the saved file must hold the same times to the
        // microsecond, not times worked out separately.
        EXPECT_EQ(readCsv(path("log.csv")).times, file.times);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            // The file holds both runs one after the other: with 6 readings per fetch, run 1
            // starts at row 6.
            const auto first = file.times.begin() + static_cast<std::ptrdiff_t>(run * perFetch);
            const std::vector<double> fetch(first, first + static_cast<std::ptrdiff_t>(perFetch));
            // The first gap is the measure for all the others, so perFetch must be at least 2.
            const double spacing = fetch[1] - fetch[0];
            // A timer of 0 means that no fixed spacing is expected; the gaps must then only be
            // positive and equal.
            if (timer > 0.0) {
                EXPECT_NEAR(spacing, timer, 2e-6);
            }
            EXPECT_GT(spacing, 0.0);
            for (std::size_t i = 1; i < fetch.size(); ++i)
                EXPECT_NEAR(fetch[i] - fetch[i - 1], spacing, 2e-6) << i;
            // Within the run, the last one at the fetch.
            EXPECT_GT(fetch.front() + 1e-6, before[run]);
            EXPECT_LE(fetch.back(), after[run] + 1e-6);
        }

        // The trend's time axis starts at the oldest reading.
        int count = 0;
        // The first call passes no buffers and only asks for the number of points, which sizes the
        // vectors for the second.
        GetGraphPoints(panelHandle, PANEL_TREND, VAL_GRAPH_TRACE, nullptr, nullptr, 0, &count);
        std::vector<double> x(count), y(count);
        GetGraphPoints(panelHandle, PANEL_TREND, VAL_GRAPH_TRACE, x.data(), y.data(), count,
                       &count);
        ASSERT_EQ(x.size(), file.times.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], file.times[i] - file.times[0], 2e-6) << i;
        // Values reach the plot unrounded and are compared exactly; only the times need a
        // tolerance.
        EXPECT_EQ(y, file.values);
        // Ends the log and sets the trend back to its first choice of axis.
        op::chooseMenuItem(MENUBAR_LOG);
        op::chooseItem(panelHandle, PANEL_PLOT_X, 0);
    }
};

TEST_F(ReadingTimesTest, TimerPacedReadingsAreTheTimerApart) {
    // Six readings 0.05 s apart span 0.25 s. An aperture of 0.1 power line cycles is about 2 ms,
    // short enough for each reading to fit within the timer's interval.
    expectOwnTimes(
        "VXI0::0::INSTR controller slot=0\n"
        "VXI0::24::INSTR rx4160 slot=2 volt_dc=1.5 noise=100 seed=2\n",
        {"SAMP:COUN 6\n", "SAMP:SOUR TIM\n", "SAMP:TIM 0.05\n", "VOLT:NPLC 0.1\n"}, 6, 0.05);
}

TEST_F(ReadingTimesTest, OtherReadingsAreSpreadOverTheCycle) {
    // No timer is set, so 0.0 is passed and only an even, rising spread of the 20 readings is
    // required.
    expectOwnTimes(
        "VXI0::0::INSTR controller slot=0\n"
        "VXI0::24::INSTR rx4160 slot=2 volt_dc=1.5 noise=100 seed=2 time_scale=10\n",
        {"SAMP:COUN 20\n"}, 20, 0.0);
}
