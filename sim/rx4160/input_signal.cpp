// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/input_signal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace sim::rx4160 {
namespace {

// Turns the text of an input option into a signal and works out that signal's value at a given
// device time. InputSignal::read() takes a plain number as a constant, or splits
// `shape:name=value,...` and stores the parameters in a few fields whose meaning depends on the
// shape. A replay also loads its rows through loadSamples() and parseRow(), which refuse bad rows
// before they reach a signal. InputSignal::at() reads the same fields back by shape, so a change
// to how read() fills a field needs the matching change in at().
struct ShapeName {
    const char* name;
    InputSignal::Shape shape;
};

// Reads one `<seconds>,<value>` row; blanks around the numbers are allowed.
bool parseRow(std::string_view line, double& time, double& value) {
    auto number = [](std::string_view text, double& out) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        // The file is opened in binary mode, so lines ending in CR LF still carry their '\r' here.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        // std::from_chars takes a minus sign but no leading plus, so "+1.5" has to lose its sign
        // first.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The number must use up the whole text: in "1,2,3" the value part is "2,3", parsing stops
        // at the comma and the row is refused. The finite test is needed because from_chars also
        // accepts "inf" and "nan".
        return !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
               std::isfinite(out);
    };
    const std::size_t comma = line.find(',');
    return comma != std::string_view::npos && number(line.substr(0, comma), time) &&
           number(line.substr(comma + 1), value);
}

// The rows of a replay file: `<seconds>,<value>` per line, times rising; blank lines and lines
// that start with # are skipped. False with a one-line reason.
bool loadSamples(const std::string& path, double bound,
                 std::vector<std::pair<double, double>>& rows, std::string& reason) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot open \"" + path.substr(0, 200) + "\": " + std::strerror(errno);
        return false;
    }
    // Asks for one byte more than the limit, so an oversized file shows itself without a size
    // query: 1048576 bytes pass, while a longer file fills the buffer with 1048577. For a shorter
    // file gcount() gives what was really read.
    std::string content(InputSignal::kMaxFileBytes + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));
    if (content.size() > InputSignal::kMaxFileBytes) {
        reason = "\"" + path.substr(0, 200) + "\" is larger than " +
                 std::to_string(InputSignal::kMaxFileBytes) + " bytes";
        return false;
    }
    std::string_view rest = content;
    std::size_t lineNumber = 0;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        // The last line may lack a newline. Adding 1 to npos would wrap to 0, remove nothing and
        // keep the loop going for ever.
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        ++lineNumber;
        // The blank test comes first, so front() is not called on an empty line. A # counts only
        // in the first column; after a space the line is parsed as a row and refused. Skipped
        // lines still count in lineNumber, which keeps the reported number that of the file.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos || line.front() == '#')
            continue;
        double time = 0;
        double value = 0;
        const auto where = "\"" + path.substr(0, 200) + "\" line " + std::to_string(lineNumber);
        if (!parseRow(line, time, value) || time < 0 || std::fabs(value) > bound) {
            reason = where + ": expected <seconds>,<value> (a value within ±" +
                     std::to_string(static_cast<long long>(bound)) + ")";
            return false;
        }
        // Equal times are refused too. The binary search in InputSignal::at() relies on this
        // order.
        if (!rows.empty() && time <= rows.back().first) {
            reason = where + ": the times must rise";
            return false;
        }
        // Tested before the row is added, so row 100000 is kept and one more is an error. Comments
        // and blank lines do not count.
        if (rows.size() == InputSignal::kMaxFileRows) {
            reason = "\"" + path.substr(0, 200) + "\" has more than " +
                     std::to_string(InputSignal::kMaxFileRows) + " rows";
            return false;
        }
        rows.emplace_back(time, value);
    }
    // InputSignal::at() takes rows.front() without a test, so a replay must have at least one row.
    if (rows.empty()) {
        reason = "\"" + path.substr(0, 200) + "\" holds no rows";
        return false;
    }
    return true;
}

}  // namespace

InputSignal InputSignal::constant(double value) {
    InputSignal signal;
    signal.level_ = value;
    return signal;
}

double InputSignal::at(std::chrono::nanoseconds at, std::mt19937_64* random) const {
    const double t = std::chrono::duration<double>(at).count();
    switch (shape_) {
        case Shape::Constant: return level_;
        case Shape::Noise: {
            // A standard deviation of 0 returns the mean without drawing, which leaves the
            // generator's sequence where it was. Unlike the sine and the ramp, the noisy value is
            // not clamped.
            if (!random || size_ == 0) return level_;
            return level_ + size_ * std::normal_distribution<double>(0.0, 1.0)(*random);
        }
        case Shape::Sine:
            // With offset=1, amp=0.1, freq=50 and phase 0, t = 5 ms gives an angle of pi/2 and so
            // 1.1.
            return std::clamp(
                level_ + size_ * std::sin(2 * std::numbers::pi * frequency_ * t + phase_), -bound_,
                bound_);
        case Shape::Ramp:
            // With start=0, rate=2 and period=3, t = 7 s is 1 s into the third ramp and gives 2. A
            // period of 0 must bypass fmod, which would return NaN; the ramp then runs on until
            // the clamp holds it.
            return std::clamp(level_ + size_ * (period_ > 0 ? std::fmod(t, period_) : t), -bound_,
                              bound_);
        case Shape::Step: return t < time_ ? level_ : size_;
        case Shape::Replay: {
            // Each value holds from its time until the next; the first holds before it.
            const Samples& rows = *samples_;
            // Finds the first row later than t, so the row before it is the one in force. With
            // rows (2,5) and (4,7), t = 3 gives 5, t = 4 already gives 7, and so does any later
            // time.
            auto next =
                std::upper_bound(rows.begin(), rows.end(), t,
                                 [](double time, const auto& row) { return time < row.first; });
            return next == rows.begin() ? rows.front().second : std::prev(next)->second;
        }
    }
    return level_;
}

bool InputSignal::read(OptionReader& reader, const std::string& key, double low, double high,
                       InputSignal& signal) {
    std::string text;
    if (!reader.peek(key, text)) return true;
    if (text.find(':') == std::string::npos) {
        double value = 0;
        if (!reader.real(key, low, high, value)) return false;
        signal = constant(value);
        return true;
    }
    reader.text(key, text);
    // Only the first colon divides the shape from its parameters; later ones stay in the parameter
    // text.
    const std::size_t colon = text.find(':');
    static constexpr ShapeName kShapes[] = {
        {"noise", Shape::Noise}, {"sine", Shape::Sine},  {"ramp", Shape::Ramp},
        {"step", Shape::Step},   {"csv", Shape::Replay},
    };
    const std::string name = text.substr(0, colon);
    const auto row = std::find_if(std::begin(kShapes), std::end(kShapes),
                                  [&](const ShapeName& s) { return name == s.name; });
    if (row == std::end(kShapes)) {
        return reader.reject("bad value \"" + text.substr(0, 40) + "\" for " + key +
                             ": expected a number or noise:, sine:, ramp:, step:, csv:");
    }
    std::map<std::string, std::string> parameters;
    if (!splitParameters(std::string_view(text).substr(colon + 1), parameters)) {
        return reader.reject("bad value \"" + text.substr(0, 40) + "\" for " + key + ": expected " +
                             name + ":name=value,name=value...");
    }
    OptionReader sub(key + " " + name, std::move(parameters));
    // Built aside and moved into `signal` at the very end, so a failure on the way leaves the
    // caller's signal as it was.
    InputSignal made;
    made.shape_ = row->shape;
    made.bound_ = high;
    double phaseDegrees = 0;
    std::string path;
    // The results of the sub.real() calls are not tested one by one; sub.finish() after the switch
    // decides for all of them. A parameter that is left out keeps the default of its field.
    switch (made.shape_) {
        case Shape::Constant: break;
        case Shape::Noise:
            sub.real("mean", -high, high, made.level_);
            sub.real("sd", 0, high, made.size_);
            break;
        case Shape::Sine:
            sub.real("offset", -high, high, made.level_);
            sub.real("amp", -high, high, made.size_);
            sub.real("freq", 0, 1e9, made.frequency_);
            sub.real("phase", -360, 360, phaseDegrees);
            made.phase_ = phaseDegrees * std::numbers::pi / 180;
            break;
        case Shape::Ramp:
            sub.real("start", -high, high, made.level_);
            sub.real("rate", -high, high, made.size_);
            sub.real("period", 0, 1e9, made.period_);
            break;
        case Shape::Step:
            sub.real("from", -high, high, made.level_);
            sub.real("to", -high, high, made.size_);
            sub.real("at", 0, 1e9, made.time_);
            break;
        case Shape::Replay:
            if (!sub.word("file", 4096, path) || path.empty()) {
                // An error the sub-reader already holds is kept; the missing file is reported only
                // when there is none.
                if (sub.ok()) sub.reject("file=<path> is missing");
            }
            break;
    }
    // Comes before the file is opened, so a replay with a bad parameter fails without touching the
    // file.
    if (!sub.finish()) return reader.reject(sub.error());
    if (made.shape_ == Shape::Replay) {
        // Filled while still writable, then held as pointer to const: copies of the signal share
        // one set of rows.
        auto rows = std::make_shared<Samples>();
        std::string reason;
        if (!loadSamples(path, high, *rows, reason)) return reader.reject(key + ": " + reason);
        made.samples_ = std::move(rows);
    }
    signal = std::move(made);
    return true;
}

}  // namespace sim::rx4160
