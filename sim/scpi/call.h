// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A row of the command table and the view its handler gets of one program unit: the header's
// numeric suffixes, typed access to the parameters (each access checks the parameter against
// its spec and queues the right error), the reply, and the means to wait.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scpi/errors.h"
#include "scpi/lexer.h"
#include "scpi/pattern.h"

namespace sim::scpi {

class Call;
class Engine;
class StatusModel;

// A keyword that stands for a number in a numeric parameter (beside MIN, MAX and DEF).
struct NamedValue {
    std::string_view keyword;  // pattern notation: "INFinity"
    double value;
};

// What a numeric parameter accepts.
struct NumericSpec {
    double min = 0;
    double max = 0;
    std::optional<double> def;  // the value DEF stands for; DEF is refused without one
    bool minMax = true;         // MIN and MAX are accepted
    // What MIN and MAX stand for, when that is not `min` and `max` (a range accepts any value
    // up to its largest, and MIN is its smallest).
    std::optional<double> minKeyword;
    std::optional<double> maxKeyword;
    bool integer = false;       // rounded to a whole number; answered in NR1
    std::string_view unit;      // base unit of an accepted suffix ("V", "S", "HZ"); empty: none
    std::vector<double> steps;  // discrete values, ascending: a value is taken up to the next one
    std::vector<NamedValue> named;
    Error outOfRange = Error::DataOutOfRange;

    static NumericSpec between(double low, double high) {
        NumericSpec spec;
        spec.min = low;
        spec.max = high;
        return spec;
    }
    NumericSpec& withDefault(double value) {
        def = value;
        return *this;
    }
    NumericSpec& whole() {
        integer = true;
        return *this;
    }
    NumericSpec& withUnit(std::string_view base) {
        unit = base;
        return *this;
    }
    NumericSpec& withSteps(std::vector<double> values) {
        steps = std::move(values);
        return *this;
    }
    NumericSpec& withoutMinMax() {
        minMax = false;
        return *this;
    }
};

// One choice of a keyword parameter.
struct Choice {
    std::string_view keyword;  // pattern notation: "IMMediate"
    int value;
};

struct Command {
    std::string pattern;
    std::function<void(Call&)> handler;
    int minParams = 0;
    int maxParams = 0;
    // Parameters may be separated by white space alone, not only by commas.
    bool spaceSeparated = false;
};

class Call {
  public:
    Call(Engine& engine, const Unit& unit, const std::vector<int>& suffixes, int& step);

    // The numeric suffix of the pattern's i-th suffix node ("OUTP:TTLT3" gives 3).
    int suffix(std::size_t i = 0) const { return suffixes_.at(i); }

    std::size_t paramCount() const { return unit_.params.size(); }
    bool has(std::size_t i) const { return i < unit_.params.size(); }
    // True when parameter i is the keyword `keyword` (pattern notation).
    bool isKeyword(std::size_t i, std::string_view keyword) const;

    std::optional<double> number(std::size_t i, const NumericSpec& spec);
    std::optional<long long> integer(std::size_t i, long long min, long long max);
    std::optional<bool> boolean(std::size_t i);
    std::optional<int> choice(std::size_t i, std::span<const Choice> choices);
    // For a query's optional MIN, MAX or DEF parameter: the value it stands for.
    std::optional<double> limitKeyword(std::size_t i, const NumericSpec& spec) const;
    // String or block data of at most `maxLength` bytes.
    std::optional<std::string> data(std::size_t i, std::size_t maxLength);

    // Adds one response message unit.
    void reply(std::string_view text);
    // Queues an error. After a command error the rest of the program message is dropped.
    void fail(Error error, std::string_view info = {});
    bool failed() const { return failed_; }
    bool commandErrorRaised() const { return commandError_; }

    StatusModel& status();
    Engine& engine() { return engine_; }

    // Leaves this unit, and everything after it, waiting: the engine calls the handler again
    // whenever the instrument's state may have changed. `step` survives between the calls so a
    // handler can tell where it left off; it is 0 on the first call.
    void hold() { held_ = true; }
    bool held() const { return held_; }
    int& step;

  private:
    Engine& engine_;
    const Unit& unit_;
    const std::vector<int>& suffixes_;
    bool held_ = false;
    bool failed_ = false;
    bool commandError_ = false;
};

// True when `word` (upper case) is the short or long form of `keyword` in pattern notation.
bool keywordMatches(std::string_view keyword, std::string_view word);
// The short form of a keyword in pattern notation ("IMMediate" gives "IMM").
std::string shortForm(std::string_view keyword);

}  // namespace sim::scpi
