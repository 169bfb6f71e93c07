// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "controls/graph_control.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "controls/factory.h"

namespace rxui {

// Draws a trace or a histogram with marks and limit lines, and lets the mouse zoom and read
// values. The setters store the data, refill the chart series and mostly end in rescale, which
// sets both axes and then places the limit lines. Bars take precedence over the trace for scaling
// whenever there are any. GraphView and GraphControl share the zoomed_ flag: while it is set,
// rescale leaves the view alone, until a right click clears it.
class GraphView : public QChartView {
  public:
    GraphView(QChart* chart, GraphControl& graph, QWidget* parent)
        : QChartView(chart, parent), graph_(graph) {
        setRubberBand(QChartView::RectangleRubberBand);
        // Without tracking, moves would arrive only while a button is held, and the cursor text
        // would not follow the pointer.
        setMouseTracking(true);
        // Zoom and cursor are the mouse's; the keyboard has nothing to do here.
        setFocusPolicy(Qt::NoFocus);
        setMinimumSize(340, 170);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

  protected:
    // The right button is handled without the base class, whose rubber-band mode has a zoom-out of
    // its own on that button.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            // Back to the whole of the data, and to following it.
            graph_.zoomed_ = false;
            // The flag must be cleared first, or rescale would return at once.
            graph_.rescale();
            event->accept();
            return;
        }
        QChartView::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) graph_.zoomed_ = true;
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        QChartView::mouseMoveEvent(event);
        const QPointF value = chart()->mapToValue(event->position());
        const QString text = graph_.cursorText(value.x());
        // The text is empty when there is no trace, and then no tip appears.
        if (!text.isEmpty()) QToolTip::showText(event->globalPosition().toPoint(), text, this);
    }

  private:
    GraphControl& graph_;
};

namespace {

QPen limitPen() {
    QPen pen(QColor(0xC0, 0x20, 0x20));
    pen.setStyle(Qt::DashLine);
    pen.setWidth(2);
    return pen;
}

// The lowest and highest y of `points`, widened a little so the extremes stay inside the frame.
std::pair<double, double> spanOf(const std::vector<QPointF>& points, double from, double to) {
    double low = from;
    double high = to;
    for (const QPointF& p : points) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    return {low, high};
}

}  // namespace

GraphControl::GraphControl(Panel& panel, const ControlSpec& spec, QWidget* parent)
    : Control(panel, spec) {
    chart_ = new QChart();
    chart_->legend()->hide();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    traceSeries_ = new QLineSeries(chart_);
    markSeries_ = new QScatterSeries(chart_);
    markSeries_->setColor(QColor(0xE0, 0x20, 0x20));
    markSeries_->setMarkerSize(7);
    barOutline_ = new QLineSeries(chart_);
    // With no lower series given, the area is filled from the outline down to the axis.
    barSeries_ = new QAreaSeries(barOutline_);
    barSeries_->setColor(QColor(0x40, 0x70, 0xB0));
    upperSeries_ = new QLineSeries(chart_);
    lowerSeries_ = new QLineSeries(chart_);
    upperSeries_->setPen(limitPen());
    lowerSeries_->setPen(limitPen());
    xAxis_ = new QValueAxis(chart_);
    yAxis_ = new QValueAxis(chart_);
    // Short labels that stay readable in a narrow graph.
    xAxis_->setLabelFormat("%.5g");
    yAxis_->setLabelFormat("%.6g");
    xAxis_->setTickCount(4);
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    // Axes and series must both belong to the chart before attachAxis can join them, hence the
    // order here.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{
             barSeries_, traceSeries_, markSeries_, upperSeries_, lowerSeries_}) {
        chart_->addSeries(s);
        s->attachAxis(xAxis_);
        s->attachAxis(yAxis_);
    }
    upperSeries_->setVisible(false);
    lowerSeries_->setVisible(false);
    // The view takes ownership of the chart, and the chart owns the series and axes added to it.
    view_ = new GraphView(chart_, *this, parent);
    view_->setRenderHint(QPainter::Antialiasing, false);
    // A graph without a label gets no caption widget at all.
    setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), view_);
    rescale();
}

void GraphControl::setTrace(std::vector<QPointF> points) {
    trace_ = std::move(points);
    redraw();
}

// Builds a stepped outline with two points per bin, at its left and right edge. With first 0,
// width 2 and counts 3 and 5 it runs (0,3), (2,3), (2,5), (4,5). The array must hold at least
// `bins` counts. With zero bins bars_ is left empty, and scaling goes back to the trace.
void GraphControl::setBars(const double* counts, int bins, double first, double width) {
    bars_.clear();
    QList<QPointF> outline;
    outline.reserve(2 * bins + 2);
    for (int i = 0; i < bins; ++i) {
        const double left = first + i * width;
        // Only the left edge is stored, so rescale adds barWidth_ to reach the end of the last
        // bin.
        bars_.emplace_back(left, counts[i]);
        outline.append({left, counts[i]});
        outline.append({left + width, counts[i]});
    }
    barWidth_ = width;
    barOutline_->replace(outline);
    rescale();
}

void GraphControl::setMarks(std::vector<QPointF> points) {
    marks_ = std::move(points);
    markSeries_->replace(QList<QPointF>(marks_.begin(), marks_.end()));
}

void GraphControl::setLimits(bool shown, double lower, double upper) {
    limitsShown_ = shown;
    lower_ = lower;
    upper_ = upper;
    rescale();
}

void GraphControl::setYRange(bool autoScale, double min, double max) {
    autoScale_ = autoScale;
    yMin_ = min;
    yMax_ = max;
    rescale();
}

// Finds the trace point nearest to x by binary search, so the trace must be sorted by rising x.
// With points at 1, 2 and 4, an x of 2.5 first finds 4, then steps back to 2, which is closer. An
// exact tie keeps the right-hand point.
QString GraphControl::cursorText(double x) const {
    if (trace_.empty()) return {};
    auto it = std::lower_bound(trace_.begin(), trace_.end(), x,
                               [](const QPointF& p, double v) { return p.x() < v; });
    // Beyond the last point the search gives end(), so step back before reading it.
    if (it == trace_.end()) --it;
    if (it != trace_.begin() && std::fabs(std::prev(it)->x() - x) < std::fabs(it->x() - x)) --it;
    return QStringLiteral("%1: %2\n%3: %4")
        .arg(xAxis_->titleText().isEmpty() ? QStringLiteral("x") : xAxis_->titleText())
        .arg(it->x(), 0, 'g', 10)
        .arg(yAxis_->titleText().isEmpty() ? QStringLiteral("y") : yAxis_->titleText())
        .arg(it->y(), 0, 'g', 10);
}

namespace {

// The points a line through `points` needs at `columns` pixel columns: in each column the first,
// the lowest, the highest and the last point, in their order. The line drawn is the same; a
// trace of many thousand points is drawn in the time of a few hundred.
QList<QPointF> pointsToDraw(const std::vector<QPointF>& points, int columns) {
    // Thinning keeps up to four points per column, so a trace no longer than that is passed
    // through: with 200 columns, up to 800 points.
    if (points.size() <= static_cast<std::size_t>(4 * columns))
        return QList<QPointF>(points.begin(), points.end());
    QList<QPointF> out;
    out.reserve(4 * columns + 4);
    const double left = points.front().x();
    const double span = points.back().x() - left;
    std::size_t i = 0;
    while (i < points.size()) {
        // The x position scaled to a column: with left 0, span 1000 and 200 columns, x = 12 falls
        // in column 2. The last point lands in column 200, one past the others, which is why room
        // for four extra points is reserved. A zero span puts everything in column 0.
        const int column = span > 0 ? static_cast<int>((points[i].x() - left) / span * columns) : 0;
        std::size_t low = i;
        std::size_t high = i;
        std::size_t last = i;
        for (; last + 1 < points.size(); ++last) {
            const int next =
                span > 0 ? static_cast<int>((points[last + 1].x() - left) / span * columns) : 0;
            if (next != column) break;
            if (points[last + 1].y() < points[low].y()) low = last + 1;
            if (points[last + 1].y() > points[high].y()) high = last + 1;
        }
        out.append(points[i]);
        // The lowest and highest go out in trace order, so the line never runs backwards.
        const std::size_t first = std::min(low, high);
        const std::size_t second = std::max(low, high);
        // The checks here and below keep a point that fills two roles, such as first and lowest,
        // from being added twice.
        if (first != i && first != last) out.append(points[first]);
        if (second != first && second != i && second != last) out.append(points[second]);
        if (last != i) out.append(points[last]);
        i = last + 1;
    }
    return out;
}

}  // namespace

void GraphControl::redraw() {
    // The plot area may still be tiny before the first layout, so at least 200 columns are
    // assumed.
    const int columns = std::max(200, static_cast<int>(chart_->plotArea().width()));
    traceSeries_->replace(pointsToDraw(trace_, columns));
    rescale();
}

void GraphControl::rescale() {
    if (zoomed_) return;
    double xLow = 0.0;
    double xHigh = 1.0;
    const std::vector<QPointF>& xs = bars_.empty() ? trace_ : bars_;
    if (!xs.empty()) {
        xLow = xs.front().x();
        xHigh = xs.back().x() + (bars_.empty() ? 0.0 : barWidth_);
    }
    // A single point, or points all at one x, would give an empty range; it is widened to 1.
    if (!(xHigh > xLow)) xHigh = xLow + 1.0;
    double yLow = yMin_;
    double yHigh = yMax_;
    if (autoScale_) {
        const std::vector<QPointF>& ys = bars_.empty() ? trace_ : bars_;
        if (!ys.empty()) {
            std::tie(yLow, yHigh) = spanOf(ys, ys.front().y(), ys.front().y());
            // Bars stand on zero, whatever the smallest count is.
            if (!bars_.empty()) yLow = 0.0;
        }
        // Limits widen the y range only for a trace; on a histogram they are x positions.
        if (limitsShown_ && bars_.empty()) {
            yLow = std::min({yLow, lower_, upper_});
            yHigh = std::max({yHigh, lower_, upper_});
        }
        // Five per cent of the span: values from 2 to 4 are shown from 1.9 to 4.1. A flat trace
        // has no span, so its size is used instead, at least 1: a constant 5 gives 4.75 to 5.25.
        const double margin =
            yHigh > yLow ? (yHigh - yLow) * 0.05 : std::max(std::fabs(yLow), 1.0) * 0.05;
        if (bars_.empty()) {
            yLow -= margin;
            yHigh += margin;
        } else {
            // Counts: the top a multiple of the intervals, so that every tick is a whole count.
            const int intervals = std::max(1, yAxis_->tickCount() - 1);
            // With 5 ticks there are 4 intervals: a top count of 10 becomes 10.5 with its margin
            // and is rounded up to 12, giving ticks at 0, 3, 6, 9 and 12.
            yHigh = std::ceil(std::max(yHigh + margin, 1.0) / intervals) * intervals;
        }
    }
    yAxis_->setLabelFormat(autoScale_ && !bars_.empty() ? "%.0f" : "%.6g");
    xAxis_->setRange(xLow, xHigh);
    yAxis_->setRange(yLow, yHigh);
    // Comes last because the limit lines take their ends from the axis ranges just set.
    drawLimits();
}

void GraphControl::drawLimits() {
    upperSeries_->setVisible(limitsShown_);
    lowerSeries_->setVisible(limitsShown_);
    if (!limitsShown_) return;
    if (bars_.empty()) {
        // Horizontal lines across the trace.
        const double left = xAxis_->min();
        const double right = xAxis_->max();
        upperSeries_->replace(QList<QPointF>{{left, upper_}, {right, upper_}});
        lowerSeries_->replace(QList<QPointF>{{left, lower_}, {right, lower_}});
    } else {
        // Upright lines at the limits across the histogram.
        const double top = yAxis_->max();
        upperSeries_->replace(QList<QPointF>{{upper_, 0.0}, {upper_, top}});
        lowerSeries_->replace(QList<QPointF>{{lower_, 0.0}, {lower_, top}});
    }
}

// A graph holds no single value; its data comes in through setTrace, setBars and setMarks.
int GraphControl::show(const Value&) { return UIEWrongControlKind; }

int GraphControl::read(Value&) const { return UIEWrongControlKind; }

// Handles the two axis titles and leaves other attributes to the base class. The titles also name
// the values in the cursor text.
int GraphControl::setKindAttribute(int attribute, const AttrValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    if (attribute != ATTR_X_TITLE && attribute != ATTR_Y_TITLE)
        return Control::setKindAttribute(attribute, value);
    if (text == nullptr) return UIETypeMismatch;
    (attribute == ATTR_X_TITLE ? xAxis_ : yAxis_)->setTitleText(QString::fromStdString(*text));
    return UIENoError;
}

int GraphControl::kindAttribute(int attribute, AttrValue& out) const {
    if (attribute != ATTR_X_TITLE && attribute != ATTR_Y_TITLE)
        return Control::kindAttribute(attribute, out);
    out = (attribute == ATTR_X_TITLE ? xAxis_ : yAxis_)->titleText().toStdString();
    return UIENoError;
}

Control* makeGraphControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new GraphControl(panel, spec, parent);
}

}  // namespace rxui
