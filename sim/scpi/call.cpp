// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/call.h"

#include <cctype>
#include <cmath>

#include "scpi/engine.h"

namespace sim::scpi {
namespace {

// Reads the parameters of one SCPI command for its handler, as numbers, booleans, choices or data.
// Each reader returns nullopt for a missing or unfit parameter after pushing the error through
// fail(); isKeyword() and limitKeyword() only look and report nothing. integer() is number() with
// a narrower specification, and keywords are compared by keywordMatches() throughout, apart from
// ON and OFF.
struct Prefix {
    std::string_view text;
    double factor;
};
// SCPI-99, volume 1, 7.7.3: "M" is milli and "MA" mega, except in MHZ and MOHM.
constexpr Prefix kPrefixes[] = {{"EX", 1e18}, {"PE", 1e15}, {"T", 1e12},  {"G", 1e9},
                                {"MA", 1e6},  {"K", 1e3},   {"M", 1e-3},  {"U", 1e-6},
                                {"N", 1e-9},  {"P", 1e-12}, {"F", 1e-15}, {"A", 1e-18}};

// The suffix must end in the unit, and what stands before it must equal a table entry as a whole:
// with unit V, "MV" gives 1e-3 and "MAV" 1e6.
std::optional<double> suffixFactor(std::string_view suffix, std::string_view unit) {
    if (suffix == unit) return 1.0;
    // The length test comes first because a shorter suffix would make the subtraction wrap round.
    if (suffix.size() <= unit.size() || suffix.substr(suffix.size() - unit.size()) != unit)
        return std::nullopt;
    const std::string_view prefix = suffix.substr(0, suffix.size() - unit.size());
    // Must come before the table, where "M" is 1e-3.
    if (prefix == "M" && (unit == "HZ" || unit == "OHM")) return 1e6;
    for (const Prefix& p : kPrefixes) {
        if (p.text == prefix) return p.factor;
    }
    return std::nullopt;
}

}  // namespace

// The capitals of the keyword mark its short form: "VOLTage" gives "VOLT".
std::string shortForm(std::string_view keyword) {
    std::string out;
    for (char c : keyword) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isupper(u) || std::isdigit(u) || c == '_') out += c;
    }
    return out;
}

// Accepts the short form or the full word and nothing between: "MINimum" matches "MIN" and
// "MINIMUM" but not "MINI". Only the keyword is raised to upper case, so `word` must already be.
bool keywordMatches(std::string_view keyword, std::string_view word) {
    if (word == shortForm(keyword)) return true;
    if (word.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != std::toupper(static_cast<unsigned char>(keyword[i]))) return false;
    }
    return true;
}

Call::Call(Engine& engine, const Unit& unit, const std::vector<int>& suffixes, int& stepRef)
    : step(stepRef), engine_(engine), unit_(unit), suffixes_(suffixes) {}

StatusModel& Call::status() { return engine_.status(); }

bool Call::isKeyword(std::size_t i, std::string_view keyword) const {
    return has(i) && unit_.params[i].kind == Token::Kind::Character &&
           keywordMatches(keyword, unit_.params[i].text);
}

// Only records the failure; the caller has to return by itself.
void Call::fail(Error error, std::string_view info) {
    engine_.status().pushError(error, info);
    failed_ = true;
    if (isCommandError(error)) commandError_ = true;
}

void Call::reply(std::string_view text) { engine_.addReply(text); }

// A numeric value is scaled by its suffix, rounded, checked against the range and then moved to a
// step, in that order.
std::optional<double> Call::number(std::size_t i, const NumericSpec& spec) {
    if (!has(i)) {
        fail(Error::MissingParameter);
        return std::nullopt;
    }
    const Token& token = unit_.params[i];
    double value = 0;
    switch (token.kind) {
        case Token::Kind::Character: {
            // Keyword values are returned as they are, without rounding, range check or steps, so
            // a specification may give them values outside min to max.
            if (const std::optional<double> limit = limitKeyword(i, spec)) return *limit;
            for (const NamedValue& named : spec.named) {
                if (keywordMatches(named.keyword, token.text)) return named.value;
            }
            fail(Error::IllegalParameterValue);
            return std::nullopt;
        }
        case Token::Kind::Decimal:
            value = token.number;
            if (!token.suffix.empty()) {
                if (spec.unit.empty()) {
                    fail(Error::SuffixNotAllowed);
                    return std::nullopt;
                }
                const std::optional<double> factor = suffixFactor(token.suffix, spec.unit);
                if (!factor) {
                    fail(Error::InvalidSuffix);
                    return std::nullopt;
                }
                // With unit HZ, "2.5 KHZ" becomes 2500, so the limits and steps of the
                // specification are in the plain unit.
                value *= *factor;
            }
            break;
        case Token::Kind::NonDecimal: value = token.number; break;
        default: fail(Error::DataTypeError); return std::nullopt;
    }
    // Rounding comes before the range check: with a maximum of 10, 10.4 passes as 10 and 10.5 is
    // refused as 11.
    if (spec.integer) value = std::round(value);
    // Written as a negation so that a NaN, for which both comparisons are false, is refused too.
    if (!(value >= spec.min && value <= spec.max)) {
        fail(spec.outOfRange);
        return std::nullopt;
    }
    // The first step not below the value wins, so steps must be in ascending order: with 1, 10 and
    // 100, a 5 gives 10. A value above the last step is returned unchanged.
    for (double step : spec.steps) {
        // A value within rounding of a step is that step, not the next one.
        if (value <= step * (1 + 1e-12)) return step;
    }
    return value;
}

// Reports no error on a miss, so number() can go on to the named values.
std::optional<double> Call::limitKeyword(std::size_t i, const NumericSpec& spec) const {
    if (!has(i) || unit_.params[i].kind != Token::Kind::Character) return std::nullopt;
    const std::string& word = unit_.params[i].text;
    if (spec.minMax && keywordMatches("MINimum", word)) return spec.minKeyword.value_or(spec.min);
    if (spec.minMax && keywordMatches("MAXimum", word)) return spec.maxKeyword.value_or(spec.max);
    // Without a default in the specification, DEF is not recognised here.
    if (spec.def && keywordMatches("DEFault", word)) return spec.def;
    return std::nullopt;
}

// The limits and the result pass through double, which holds whole numbers exactly up to 2^53. MIN
// and MAX are switched off.
std::optional<long long> Call::integer(std::size_t i, long long min, long long max) {
    NumericSpec spec;
    spec.min = static_cast<double>(min);
    spec.max = static_cast<double>(max);
    spec.integer = true;
    spec.minMax = false;
    const std::optional<double> value = number(i, spec);
    if (!value) return std::nullopt;
    return static_cast<long long>(*value);
}

std::optional<bool> Call::boolean(std::size_t i) {
    if (!has(i)) {
        fail(Error::MissingParameter);
        return std::nullopt;
    }
    const Token& token = unit_.params[i];
    switch (token.kind) {
        case Token::Kind::Character:
            if (token.text == "ON") return true;
            if (token.text == "OFF") return false;
            fail(Error::IllegalParameterValue);
            return std::nullopt;
        case Token::Kind::Decimal:
            if (!token.suffix.empty()) {
                fail(Error::SuffixNotAllowed);
                return std::nullopt;
            }
            [[fallthrough]];
        // Decimal values join here once they are known to have no suffix: 0.4 is off, 0.5 and -1
        // are on.
        case Token::Kind::NonDecimal:
            // SCPI-99, 7.3: a numeric boolean is rounded; anything but zero is ON.
            return std::round(token.number) != 0;
        default: fail(Error::DataTypeError); return std::nullopt;
    }
}

std::optional<int> Call::choice(std::size_t i, std::span<const Choice> choices) {
    if (!has(i)) {
        fail(Error::MissingParameter);
        return std::nullopt;
    }
    const Token& token = unit_.params[i];
    if (token.kind != Token::Kind::Character) {
        // Numbers get an error of their own, apart from strings and other kinds.
        fail(token.kind == Token::Kind::Decimal || token.kind == Token::Kind::NonDecimal
                 ? Error::NumericDataNotAllowed
                 : Error::DataTypeError);
        return std::nullopt;
    }
    // The first match wins, so if two keywords share a short form, the earlier entry takes it.
    for (const Choice& c : choices) {
        if (keywordMatches(c.keyword, token.text)) return c.value;
    }
    fail(Error::IllegalParameterValue);
    return std::nullopt;
}

std::optional<std::string> Call::data(std::size_t i, std::size_t maxLength) {
    if (!has(i)) {
        fail(Error::MissingParameter);
        return std::nullopt;
    }
    const Token& token = unit_.params[i];
    if (token.kind != Token::Kind::String && token.kind != Token::Kind::Block) {
        fail(Error::DataTypeError);
        return std::nullopt;
    }
    // Text of exactly maxLength is accepted; longer text is refused whole, not cut.
    if (token.text.size() > maxLength) {
        fail(Error::TooMuchData);
        return std::nullopt;
    }
    return token.text;
}

}  // namespace sim::scpi
