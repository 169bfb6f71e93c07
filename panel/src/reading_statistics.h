// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Statistics and a histogram over a window of readings.

#include <vector>

struct ReadingStatistics {
    int count = 0;
    double mean = 0.0;
    double standardDeviation = 0.0;  // of the sample (n - 1); 0 for fewer than two readings
    double minimum = 0.0;
    double maximum = 0.0;
    double peakToPeak() const { return maximum - minimum; }
};

ReadingStatistics statisticsOf(const std::vector<double>& values);

struct Histogram {
    double first = 0.0;  // left edge of the first bin
    double width = 1.0;  // of every bin, > 0
    std::vector<double> counts;
};

// `bins` equal bins from the lowest to the highest value; one bin around a window of equal
// values, and none for an empty one.
Histogram histogramOf(const std::vector<double>& values, int bins);
