// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cmath>

#include "api_support.h"
#include "controls/graph_control.h"
#include "userint.h"

using rxui::Control;
using rxui::GraphControl;

namespace {

// Plots data on graph controls and reads it back. Calls go through withGraph, which lets
// rxui::withControl find the control and runs the caller's lambda only if a dynamic_cast shows a
// GraphControl; another kind gives UIEWrongControlKind. The lambdas check their arguments before
// they touch the graph, so a refused call leaves it as it was. Points for the trace and the marks
// are first copied from the caller's arrays by pointsOf.
template <typename Action>
int withGraph(int panel, int control, const char* operation, Action action) {
    return rxui::withControl(panel, control, operation, [&](Control& c) {
        auto* graph = dynamic_cast<GraphControl*>(&c);
        return graph != nullptr ? action(*graph) : UIEWrongControlKind;
    });
}

// Points from two arrays; UIEBadArgument for null arrays with points, or a negative count.
int pointsOf(const double* x, const double* y, int count, std::vector<QPointF>& out) {
    // Null arrays are accepted with a count of 0, which gives an empty list. A negative count must
    // stop here, as the cast below would turn it into a huge size.
    if (count < 0 || (count > 0 && (x == nullptr || y == nullptr))) return UIEBadArgument;
    out.clear();
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // One NaN or infinity refuses the whole list. The output may by then hold the points
        // before it, so callers go by the returned code, not by its contents.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return UIEValueOutOfRange;
        out.emplace_back(x[i], y[i]);
    }
    return UIENoError;
}

}  // namespace

int PlotTrace(int panel, int control, const double* x, const double* y, int count) {
    std::vector<QPointF> points;
    const int error = pointsOf(x, y, count, points);
    return withGraph(panel, control, "PlotTrace", [&](GraphControl& graph) {
        // The error from pointsOf is held back until the graph is found, so a bad handle or a
        // wrong control kind is reported ahead of bad points.
        if (error != UIENoError) return error;
        graph.setTrace(std::move(points));
        return UIENoError;
    });
}

int PlotMarks(int panel, int control, const double* x, const double* y, int count) {
    std::vector<QPointF> points;
    const int error = pointsOf(x, y, count, points);
    return withGraph(panel, control, "PlotMarks", [&](GraphControl& graph) {
        if (error != UIENoError) return error;
        graph.setMarks(std::move(points));
        return UIENoError;
    });
}

int PlotBars(int panel, int control, const double* counts, int bins, double first, double width) {
    return withGraph(panel, control, "PlotBars", [&](GraphControl& graph) {
        if (bins < 0 || (bins > 0 && counts == nullptr)) return UIEBadArgument;
        if (!std::isfinite(first) || !std::isfinite(width) || !(width > 0.0))
            return UIEValueOutOfRange;
        graph.setBars(counts, bins, first, width);
        return UIENoError;
    });
}

int SetGraphLimits(int panel, int control, int shown, double lower, double upper) {
    return withGraph(panel, control, "SetGraphLimits", [&](GraphControl& graph) {
        if (!std::isfinite(lower) || !std::isfinite(upper)) return UIEValueOutOfRange;
        graph.setLimits(shown != 0, lower, upper);
        return UIENoError;
    });
}

int SetGraphYRange(int panel, int control, int autoScale, double min, double max) {
    return withGraph(panel, control, "SetGraphYRange", [&](GraphControl& graph) {
        // The bounds are checked only for a fixed scale: both must be finite and max above min, so
        // 0 to 0 is refused. With automatic scaling they are passed on unchecked.
        if (autoScale == 0 && (!std::isfinite(min) || !std::isfinite(max) || !(max > min)))
            return UIEValueOutOfRange;
        graph.setYRange(autoScale != 0, min, max);
        return UIENoError;
    });
}

// Copies at most capacity points but stores the full number in count: with 500 points and a
// capacity of 100, the first 100 are copied and count becomes 500. Capacity 0 with null arrays is
// a way to ask for the size first.
int GetGraphPoints(int panel, int control, int which, double* x, double* y, int capacity,
                   int* count) {
    return withGraph(panel, control, "GetGraphPoints", [&](GraphControl& graph) {
        if (count == nullptr || capacity < 0 || (capacity > 0 && (x == nullptr || y == nullptr)))
            return UIEBadArgument;
        const std::vector<QPointF>* points = which == VAL_GRAPH_TRACE   ? &graph.trace()
                                             : which == VAL_GRAPH_MARKS ? &graph.marks()
                                             : which == VAL_GRAPH_BARS  ? &graph.bars()
                                                                        : nullptr;
        if (points == nullptr) return UIEBadArgument;
        const int n = static_cast<int>(points->size());
        for (int i = 0; i < n && i < capacity; ++i) {
            x[i] = (*points)[i].x();
            y[i] = (*points)[i].y();
        }
        *count = n;
        return UIENoError;
    });
}

int GetGraphLimits(int panel, int control, int* shown, double* lower, double* upper) {
    return withGraph(panel, control, "GetGraphLimits", [&](GraphControl& graph) {
        if (shown == nullptr || lower == nullptr || upper == nullptr) return UIEBadArgument;
        *shown = graph.limitsShown() ? 1 : 0;
        *lower = graph.lowerLimit();
        *upper = graph.upperLimit();
        return UIENoError;
    });
}
