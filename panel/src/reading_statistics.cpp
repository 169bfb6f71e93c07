// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "reading_statistics.h"

#include <algorithm>
#include <cmath>

ReadingStatistics statisticsOf(const std::vector<double>& values) {
    ReadingStatistics s;
    if (values.empty()) return s;
    s.count = static_cast<int>(values.size());
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    s.minimum = *low;
    s.maximum = *high;
    // Welford's running form: no loss of the digits of readings far from zero.
    double mean = 0.0;
    double squares = 0.0;
    for (int i = 0; i < s.count; ++i) {
        const double delta = values[i] - mean;
        mean += delta / (i + 1);
        squares += delta * (values[i] - mean);
    }
    s.mean = mean;
    s.standardDeviation = s.count > 1 ? std::sqrt(squares / (s.count - 1)) : 0.0;
    return s;
}

Histogram histogramOf(const std::vector<double>& values, int bins) {
    Histogram h;
    if (values.empty() || bins < 1) return h;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (!(*high > *low)) {
        const double half = std::max(std::fabs(*low) * 1e-6, 1e-12);
        h.first = *low - half;
        h.width = 2 * half;
        h.counts.assign(1, static_cast<double>(values.size()));
        return h;
    }
    h.first = *low;
    h.width = (*high - *low) / bins;
    h.counts.assign(static_cast<std::size_t>(bins), 0.0);
    for (double v : values) {
        // The highest value belongs to the last bin.
        const int bin = std::min(bins - 1, static_cast<int>((v - h.first) / h.width));
        h.counts[static_cast<std::size_t>(std::max(bin, 0))] += 1.0;
    }
    return h;
}
