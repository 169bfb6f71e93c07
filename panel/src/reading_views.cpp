// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "reading_views.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "meter_display.h"
#include "panel_memory.h"
#include "reading_history.h"
#include "reading_log.h"
#include "reading_statistics.h"
#include "startup.h"
#include "traffic_console.h"

namespace {

// Feeds a fetch of readings through the history, the log and the meter, then redraws the trend,
// the histogram and the statistics. showNewReadings works on the instrument that delivered the
// readings, while drawReadingViews draws the current record, so the plots can belong to another
// instrument than the fetch. The history, looked up by resource name, joins the two. The plot
// control callbacks change the scale, the history length or the history itself and then go through
// the same redraw.
constexpr int kHistogramBins = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// PANEL_PLOT_X.
constexpr int kAgainstNumber = 0;
constexpr int kAgainstTime = 1;

// Set by drawReadingViews whatever caused the redraw, so a redraw from a plot control also
// restarts the interval showNewReadings waits for.
std::chrono::steady_clock::time_point lastRedraw;

// The fallback is put in first, so it is what comes back when GetCtrlVal stores nothing.
int intOf(int control, int fallback) {
    int value = fallback;
    GetCtrlVal(panelHandle, control, &value);
    return value;
}

double doubleOf(int control, double fallback) {
    double value = fallback;
    GetCtrlVal(panelHandle, control, &value);
    return value;
}

// Both conditions count: the limit function may be selected while calculation is switched off, and
// then no limits are drawn or tested.
bool limitTestOn(const UutRecord& uut) {
    return uut.calcState != 0 && uut.calcFunc == kprx4160_CALC_FUNC_LIM;
}

void showMeter(const UutRecord& uut, double reading, bool overloaded) {
    const MeterText text = meterText(reading, meterSettings(uut), overloaded);
    SetCtrlVal(panelHandle, PANEL_METER, (text.value + " " + text.unit).c_str());
    SetCtrlVal(panelHandle, PANEL_METER_RANGE, text.range.c_str());
}

void drawTrend(const UutRecord& uut, const ReadingHistory& history) {
    const bool againstTime = intOf(PANEL_PLOT_X, kAgainstNumber) == kAgainstTime;
    SetCtrlAttribute(panelHandle, PANEL_TREND, ATTR_X_TITLE,
                     againstTime ? "Time (s)" : "Reading number");
    const bool limits = limitTestOn(uut);
    std::vector<double> x, y, failedX, failedY;
    x.reserve(history.readings().size());
    y.reserve(history.readings().size());
    // Times are plotted relative to this one: with an origin of 100.0 s, a reading taken at 102.5
    // s lands at 2.5.
    const double origin = history.firstTime();
    for (const HistoryReading& r : history.readings()) {
        // An overload has no usable value, so it is left out of the trace; against the reading
        // number its place on the axis stays empty, since the later readings keep their own
        // numbers.
        if (r.overloaded) continue;
        const double at = againstTime ? r.time - origin : static_cast<double>(r.number);
        x.push_back(at);
        y.push_back(r.value);
        // A reading equal to a limit passes: with an upper limit of 5, a 5.0 is not marked and a
        // 5.1 is. Failed readings stay in the trace as well and get a mark on top.
        if (limits && (r.value > uut.calcUpperLimit || r.value < uut.calcLowerLimit)) {
            failedX.push_back(at);
            failedY.push_back(r.value);
        }
    }
    SetGraphLimits(panelHandle, PANEL_TREND, limits ? 1 : 0, uut.calcLowerLimit,
                   uut.calcUpperLimit);
    PlotTrace(panelHandle, PANEL_TREND, x.data(), y.data(), static_cast<int>(x.size()));
    PlotMarks(panelHandle, PANEL_TREND, failedX.data(), failedY.data(),
              static_cast<int>(failedX.size()));
}

// Two figures a line, so that all of them and the limits show in the box without scrolling.
std::string statisticsText(const ReadingStatistics& s, int overloads) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Count %d  Overloads %d\nMean %.7E  Std dev %.4E\n"
                  "Min %.7E  Max %.7E\nPeak-to-peak %.4E",
                  s.count, overloads, s.mean, s.standardDeviation, s.minimum, s.maximum,
                  s.peakToPeak());
    return text;
}

void drawHistogram(const UutRecord& uut, const ReadingHistory& history) {
    const std::vector<double> values = history.values();
    // For an empty window this holds no counts and a width of 1, and PlotBars is then called with
    // a count of 0.
    const Histogram h = histogramOf(values, kHistogramBins);
    PlotBars(panelHandle, PANEL_HISTOGRAM, h.counts.data(), static_cast<int>(h.counts.size()),
             h.first, h.width);
    SetGraphLimits(panelHandle, PANEL_HISTOGRAM, limitTestOn(uut) ? 1 : 0, uut.calcLowerLimit,
                   uut.calcUpperLimit);
    // The history's values leave out the overloads, so the difference in size is their number: 100
    // readings with 97 values give 3 overloads.
    const int overloads = static_cast<int>(history.readings().size() - values.size());
    std::string text = statisticsText(statisticsOf(values), overloads);
    if (limitTestOn(uut)) {
        char limits[128];
        std::snprintf(limits, sizeof limits, "\nLimits %.6E to %.6E", uut.calcLowerLimit,
                      uut.calcUpperLimit);
        text += limits;
    }
    ResetTextBox(panelHandle, PANEL_STATISTICS, text.c_str());
}

void applyScale() {
    const int autoScale = intOf(PANEL_PLOT_AUTO, 1);
    const double low = doubleOf(PANEL_PLOT_YMIN, 0.0);
    const double high = doubleOf(PANEL_PLOT_YMAX, 1.0);
    // The automatic scale flag serves directly as the dimming flag: 1 dims both manual limits, 0
    // makes them available.
    SetCtrlAttribute(panelHandle, PANEL_PLOT_YMIN, ATTR_DIMMED, autoScale);
    SetCtrlAttribute(panelHandle, PANEL_PLOT_YMAX, ATTR_DIMMED, autoScale);
    // A manual range the wrong way round is left until it is a range.
    if (autoScale != 0 || high > low)
        SetGraphYRange(panelHandle, PANEL_TREND, autoScale, low, high);
}

}  // namespace

void showNewReadings(const UutRecord& uut, const ViReal64* readings, const ViInt16* flags,
                     int count, double cycleStarted) {
    if (count <= 0) return;
    ReadingHistory& history = historyOf(uut.rsrcName);
    const double fetched = wallClockSeconds();
    double started = cycleStarted;
    // Without a start time the fetch is taken to begin at the last reading already held, or at the
    // present moment for an empty history. This has to be worked out before the loop below adds
    // the new readings.
    if (started <= 0.0)
        started = history.readings().empty() ? fetched : history.readings().back().time;
    // The sample timer sets the spacing of the readings just when a source other than 0 is
    // selected; otherwise readingTimes gets an interval of 0.
    const double interval = uut.sampleSource != 0 ? uut.sampleTimer : 0.0;
    const std::vector<double> times = readingTimes(count, started, fetched, interval);
    // The log takes the whole fetch, however few of it the history holds.
    std::vector<HistoryReading> fetch;
    fetch.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        fetch.push_back(history.add(readings[i], flags != nullptr && flags[i] != 0, times[i]));
    logNewReadings(uut, fetch);
    const bool lastFlagged = flags != nullptr && flags[count - 1] != 0;
    showMeter(uut, readings[count - 1], lastFlagged);

    const auto at = std::chrono::steady_clock::now();
    // Skips the plots, not the data: with fetches 30 ms apart, those at 30, 60 and 90 ms return
    // here and the one at 120 ms draws them all from the history.
    if (intOf(PANEL_CONTINUOUS, 0) == 1 && at - lastRedraw < kRedrawInterval) return;
    drawReadingViews();
}

void drawReadingViews() {
    lastRedraw = std::chrono::steady_clock::now();
    refreshTrafficConsole();
    const UutRecord* uut = currentRecord();
    // Pausing holds the plots and statistics still, while the console above is refreshed and the
    // history goes on filling.
    if (uut == nullptr || intOf(PANEL_PLOT_PAUSE, 0) != 0) return;
    const ReadingHistory& history = historyOf(uut->rsrcName);
    drawTrend(*uut, history);
    drawHistogram(*uut, history);
}

int plotSettings(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    // The history length is set before the redraw, so the plots drawn below already cover the new
    // window.
    if (control == PANEL_PLOT_POINTS)
        setHistoryLength(intOf(PANEL_PLOT_POINTS, kDefaultHistoryLength));
    applyScale();
    savePlotSettings();
    drawReadingViews();
    return 0;
}

int resetStatistics(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (const UutRecord* uut = currentRecord()) historyOf(uut->rsrcName).clear();
    drawReadingViews();
    return 0;
}

void registerReadingViewCallbacks() {
    RegisterCallback("plotSettings", plotSettings);
    RegisterCallback("resetStatistics", resetStatistics);
}
