// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A graph: one trace of points (or the bars of a histogram), marked points over it, and two
// horizontal limit lines. The y axis follows the data unless the program fixes it; the x axis
// always follows it. The operator zooms with a dragged rectangle, goes back with a right click,
// and the point nearest the mouse is shown with its x and y.

#include <QPointF>
#include <QString>
#include <vector>

#include "control.h"

class QAreaSeries;
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace rxui {

class GraphView;

class GraphControl : public Control {
    Q_OBJECT

  public:
    GraphControl(Panel& panel, const ControlSpec& spec, QWidget* parent);

    void setTrace(std::vector<QPointF> points);
    // `counts[i]` readings fall in [first + i * width, first + (i + 1) * width).
    void setBars(const double* counts, int bins, double first, double width);
    void setMarks(std::vector<QPointF> points);
    void setLimits(bool shown, double lower, double upper);
    void setYRange(bool autoScale, double min, double max);

    // What is drawn: the trace, the marks, or the bars as (left edge, count).
    const std::vector<QPointF>& trace() const { return trace_; }
    const std::vector<QPointF>& marks() const { return marks_; }
    const std::vector<QPointF>& bars() const { return bars_; }
    bool limitsShown() const { return limitsShown_; }
    double lowerLimit() const { return lower_; }
    double upperLimit() const { return upper_; }
    // The text the cursor shows for the point nearest to x, empty without points.
    QString cursorText(double x) const;

    // Draws what changed since the last redraw; the chart paints it with the next frame.
    void redraw();

  protected:
    int show(const Value& value) override;
    int read(Value& out) const override;
    int setKindAttribute(int attribute, const AttrValue& value) override;
    int kindAttribute(int attribute, AttrValue& out) const override;

  private:
    void rescale();
    void drawLimits();

    GraphView* view_;
    QChart* chart_;
    QLineSeries* traceSeries_;
    QScatterSeries* markSeries_;
    QLineSeries* barOutline_;
    QAreaSeries* barSeries_;
    QLineSeries* upperSeries_;
    QLineSeries* lowerSeries_;
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    std::vector<QPointF> trace_;
    std::vector<QPointF> marks_;
    std::vector<QPointF> bars_;
    double barWidth_ = 0.0;
    bool limitsShown_ = false;
    double lower_ = 0.0;
    double upper_ = 0.0;
    bool autoScale_ = true;
    double yMin_ = 0.0;
    double yMax_ = 1.0;
    bool zoomed_ = false;

    friend class GraphView;
};

}  // namespace rxui
