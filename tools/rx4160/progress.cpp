// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace rx4160 {
namespace {

// Redraws one stderr line in place by starting each write with a carriage return; finish wipes it,
// and drawn_ makes finish do nothing when no bar is up.
constexpr int kWidth = 30;

}  // namespace

Progress::Progress() : enabled_(::isatty(STDERR_FILENO) == 1) {}

void Progress::update(double fraction, const std::string& state) {
    if (!enabled_) return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    int filled = static_cast<int>(fraction * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %3d%% %-20s", bar.c_str(), static_cast<int>(fraction * 100),
                 state.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::finish() {
    if (!drawn_) return;
    // 58 blanks cover the line: 30 for the bar, 8 for brackets, blanks and percentage, 20 for the
    // state.
    std::fprintf(stderr, "\r%*s\r", kWidth + 28, "");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace rx4160
