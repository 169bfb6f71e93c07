// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The front panel's plots: one redraw of a trend of 20,000 points, painted as the next frame
// paints it; and a fetch of 1,000 readings with the panel's handling of them (meter, history,
// plots at most ten times a second, the events processed as the acquisition loop does), with
// the trend on screen beside the same with the reading on screen. The two acquisition figures
// differ by what the plot costs an acquisition.
#include <kprx4160.h>

#include <QTabWidget>
#include <QWidget>
#include <cstdlib>
#include <rxui_testing.h>

#include <Rxpanel.h>
#include <userint.h>

#include "floor_work.h"
#include "instrument_table.h"
#include "panel_callbacks.h"
#include "panel_resources.h"
#include "reading_history.h"
#include "reading_views.h"
#include "startup.h"

namespace rxbench {
namespace {

constexpr int kPlotPoints = 20000;
constexpr int kFetchReadings = 1000;
constexpr int kReadingTab = 0;
constexpr int kTrendTab = 1;

// The main panel, loaded once on the offscreen platform, with one record for the measured
// multimeter as current instrument.
void showMainPanel() {
    static const bool shown = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        registerPanelCallbacks();
        panelHandle = LoadPanel(0, kRxpanelResourceFile, PANEL);
        if (panelHandle <= 0) fail(std::string("LoadPanel: ") + GetUILErrorDetail());
        DisplayPanel(panelHandle);
        if (!replaceUutTable(1)) fail("no instrument table");
        numUUT = 1;
        UutRecord& uut = uutList[0];
        uut.instrHndl = driverSession();
        std::snprintf(uut.rsrcName, sizeof uut.rsrcName, "%s", kMeasuredDmm);
        uut.function = kprx4160_FUNC_VOLT_DC;
        uut.range = 10.0;
        uut.nplc = 0.03;
        setHistoryLength(kPlotPoints);
        ProcessSystemEvents();
        return true;
    }();
    keep(shown);
}

void showTab(int tab) {
    auto* tabs = rxui::panelWindow(panelHandle)->findChild<QTabWidget*>();
    if (tabs == nullptr) fail("the main panel has no tabs");
    tabs->setCurrentIndex(tab);
    ProcessSystemEvents();
}

class PlotRedraw final : public Work {
  public:
    PlotRedraw() : x_(kPlotPoints), y_(kPlotPoints) {
        showMainPanel();
        showTab(kTrendTab);
        for (int i = 0; i < kPlotPoints; ++i) {
            x_[i] = i + 1;
            y_[i] = 1.25 + 1e-4 * ((i * 7919) % 1000) / 1000.0;
        }
        view_ = rxui::controlInput(panelHandle, PANEL_TREND);
        if (view_ == nullptr) fail("no trend");
    }
    void run() override {
        // A new value each time: the whole trace is replaced, as by a fetch.
        y_[run_++ % kPlotPoints] += 1e-6;
        if (PlotTrace(panelHandle, PANEL_TREND, x_.data(), y_.data(), kPlotPoints) < 0)
            fail("PlotTrace");
        keep(view_->grab());
    }

  private:
    std::vector<double> x_;
    std::vector<double> y_;
    QWidget* view_ = nullptr;
    int run_ = 0;
};

class AcquisitionWithPlot final : public Work {
  public:
    explicit AcquisitionWithPlot(int tab) : readings_(kFetchReadings) {
        showMainPanel();
        showTab(tab);
        SetCtrlVal(panelHandle, PANEL_CONTINUOUS, 1);
        const ViSession vi = uutList[0].instrHndl;
        check(kprx4160_reset(vi), "kprx4160_reset");
        converse(vi, "VOLT:NPLC 0.03\n");
        converse(vi, "SAMP:COUN " + std::to_string(kFetchReadings) + "\n");
        converse(vi, "INIT\n");
        converse(vi, "*OPC?\n");
    }
    void run() override {
        ViInt32 count = 0;
        check(kprx4160_fetc_Q(uutList[0].instrHndl, readings_.data(), &count), "kprx4160_fetc_Q");
        showNewReadings(uutList[0], readings_.data(), nullptr, count);
        ProcessSystemEvents();
    }

  private:
    std::vector<ViReal64> readings_;
};

}  // namespace

std::vector<WorkSpec> plotWorks() {
    return {
        {"panel/plot_redraw_20000", kPlotPoints, [] { return std::make_unique<PlotRedraw>(); }},
        {"panel/acquisition_1000_trend_shown", kFetchReadings,
         [] { return std::make_unique<AcquisitionWithPlot>(kTrendTab); }},
        {"panel/acquisition_1000_reading_shown", kFetchReadings,
         [] { return std::make_unique<AcquisitionWithPlot>(kReadingTab); }},
    };
}

}  // namespace rxbench
