// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "reading_export.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <rx/json_text.h>

#include "uut_record.h"

namespace {

// Names by the instrument's codes; an unknown code is written as its number.
constexpr const char* kFunctionNames[] = {"FRES",    "RES",     "VOLT:AC",
                                          "VOLT:DC", "CURR:AC", "CURR:DC"};
// The position is the code: 0 gives BUS, 3 gives IMM and 4 gives TTLT0. Reordering the names would
// mislabel exported settings.
constexpr const char* kTriggerSources[] = {"BUS",   "EXT",   "HOLD",  "IMM",   "TTLT0", "TTLT1",
                                           "TTLT2", "TTLT3", "TTLT4", "TTLT5", "TTLT6", "TTLT7"};
constexpr const char* kCalcFunctions[] = {"AVER", "LIM", "NULL"};

template <std::size_t N>
std::string nameOf(const char* const (&names)[N], int code) {
    // The sign is tested before the cast, because a negative code would become a huge unsigned
    // index. With the three calculate names, code 2 gives NULL and code 3 is written as "3".
    if (code >= 0 && static_cast<std::size_t>(code) < N) return names[code];
    return std::to_string(code);
}

std::string real(double value) {
    char text[40];
    // One digit before the point and 16 after it make 17 significant digits, enough to restore a
    // double exactly; 10 is written as 1.0000000000000000E+01. The longest finite result, with
    // sign and three-digit exponent, fits well within the 40 characters.
    std::snprintf(text, sizeof text, "%.16E", value);
    return text;
}

std::string whole(long long value) { return std::to_string(value); }

std::string onOff(int value) { return value != 0 ? "ON" : "OFF"; }

// The first line of a revision text, which is all it says.
std::string firstLine(const char* text) {
    // strnlen stops at the array size, so the text need not end in a null within it.
    std::string line(text, strnlen(text, kRevisionSize));
    const std::size_t end = line.find_first_of("\r\n");
    return end == std::string::npos ? line : line.substr(0, end);
}

// A header value stays on its own line.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

// Turns each setting into text here, so the CSV and JSON writers and the reading log's header need
// no knowledge of the record's fields or codes.
SettingLines recordSettings(const UutRecord& u) {
    return {
        {"instrument", std::string(u.rsrcName, strnlen(u.rsrcName, kRsrcNameSize))},
        {"identity", firstLine(u.instrRev)},
        {"driver", firstLine(u.driverRev)},
        {"slot", whole(u.slot)},
        {"function", nameOf(kFunctionNames, u.function)},
        {"range", real(u.range)},
        {"auto range", onOff(u.autoRange)},
        {"resolution", real(u.resolution)},
        {"aperture", real(u.aperture)},
        {"nplc", real(u.nplc)},
        {"input", u.inputSource != 0 ? "B" : "A"},
        {"ac bandwidth", real(u.bandDet)},
        {"trigger source", nameOf(kTriggerSources, u.trigSource)},
        {"trigger count", whole(u.trigCount)},
        {"trigger delay", real(u.trigDelay)},
        {"trigger delay auto", onOff(u.trigDelayAuto)},
        {"trigger slope", u.trigSlope != 0 ? "POS" : "NEG"},
        {"trigger buffer", onOff(u.trigBuffer)},
        {"sample count", whole(u.sampleCount)},
        {"sample source", u.sampleSource != 0 ? "TIM" : "IMM"},
        {"sample timer", real(u.sampleTimer)},
        {"calc", onOff(u.calcState)},
        {"calc function", nameOf(kCalcFunctions, u.calcFunc)},
        {"calc null offset", real(u.calcNullOffset)},
        {"calc lower limit", real(u.calcLowerLimit)},
        {"calc upper limit", real(u.calcUpperLimit)},
        {"math", onOff(u.mathState)},
        {"math factor", real(u.mathFactor)},
        {"math offset", real(u.mathOffset)},
    };
}

std::string isoTime(double secondsSinceEpoch) {
    // floor() rounds down before 1970 as well, so the fraction is never negative: -0.25 gives
    // second -1 and 750000 microseconds. The cap at 999999 keeps a fraction that rounds up to a
    // full second within six digits.
    const auto whole = static_cast<std::time_t>(std::floor(secondsSinceEpoch));
    // Microseconds: the readings of one fetch can be well under a millisecond apart.
    const int micros =
        std::min(999999, static_cast<int>((secondsSinceEpoch - static_cast<double>(whole)) * 1e6));
    std::tm utc{};
    // UTC, as the Z at the end of the text says, whatever the computer's time zone.
    gmtime_r(&whole, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Appends at the end of what strftime wrote: 1.25 gives 1970-01-01T00:00:01.250000Z.
    std::snprintf(text + n, sizeof text - n, ".%06dZ", micros);
    return text;
}

const char* csvColumns() { return "number,time,value,overload\n"; }

std::string csvLine(const HistoryReading& r) {
    return std::to_string(r.number) + "," + isoTime(r.time) + "," + real(r.value) + "," +
           (r.overloaded ? "1" : "0") + "\n";
}

std::string csvText(const SettingLines& settings, const std::deque<HistoryReading>& readings) {
    std::string out;
    // A line break inside a value would start a line without the "#" and be read as data, hence
    // oneLine().
    for (const auto& [key, value] : settings) out += "# " + key + ": " + oneLine(value) + "\n";
    out += csvColumns();
    for (const HistoryReading& r : readings) out += csvLine(r);
    return out;
}

std::string jsonText(const SettingLines& settings, const std::deque<HistoryReading>& readings) {
    std::string out = "{\n  \"settings\": {";
    // The separator goes before each entry: a bare line feed for the first, a comma and line feed
    // for the rest. No comma trails the last entry, and an empty list still gives a valid object.
    const char* separator = "\n";
    for (const auto& [key, value] : settings) {
        // The std::string in the middle is needed, as two plain character pointers cannot be
        // added.
        out += separator + std::string("    ") + rx::jsonQuoted(key) + ": " + rx::jsonQuoted(value);
        separator = ",\n";
    }
    out += "\n  },\n  \"readings\": [";
    separator = "\n";
    for (const HistoryReading& r : readings) {
        out += separator + std::string("    {\"number\": ") + std::to_string(r.number) +
               ", \"time\": " + rx::jsonQuoted(isoTime(r.time)) + ", \"value\": " + real(r.value) +
               ", \"overload\": " + (r.overloaded ? "true" : "false") + "}";
        separator = ",\n";
    }
    out += "\n  ]\n}\n";
    return out;
}

std::string tabText(const std::deque<HistoryReading>& readings) {
    std::string out = "number\ttime\tvalue\toverload\n";
    for (const HistoryReading& r : readings) {
        out += std::to_string(r.number) + "\t" + isoTime(r.time) + "\t" + real(r.value) + "\t" +
               (r.overloaded ? "1" : "0") + "\n";
    }
    return out;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    // Replaces an existing file; binary mode keeps line feeds as they are on every platform.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Saved before fclose(), which may change errno.
    const int writeErrno = errno;
    // Closing writes out what is still buffered, so a full disk may show up only here. The file is
    // closed after a failed write too.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = std::strerror(written ? errno : writeErrno);
    return false;
}
