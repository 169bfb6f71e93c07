// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "core/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim {

// Turns the text settings of one resource into checked values. Each typed reader takes its key out
// of the map, parses into a local and assigns the caller's variable only on success, so defaults
// set beforehand survive an absent or bad key. Since the first error is kept, a caller can run
// several readers and test ok() once, as readCommonOptions() does. finish() belongs at the end,
// when any key still in the map is unknown.
OptionReader::OptionReader(std::string kind, std::map<std::string, std::string> options)
    : kind_(std::move(kind)), options_(std::move(options)) {}

// The key goes even if its value later proves malformed. The text is copied first, because erasing
// invalidates the iterator.
bool OptionReader::take(const std::string& key, std::string& text) {
    const auto it = options_.find(key);
    if (it == options_.end()) return false;
    text = it->second;
    options_.erase(it);
    return true;
}

bool OptionReader::fail(const std::string& key, const std::string& text,
                        const std::string& expected) {
    // Later problems are dropped, so the message names the first one. Long values are cut to 40
    // characters to keep it short.
    if (error_.empty())
        error_ = kind_ + ": bad value \"" + text.substr(0, 40) + "\" for " + key + ": expected " +
                 expected;
    return false;
}

bool OptionReader::integer(const std::string& key, long long min, long long max, long long& value) {
    std::string text;
    if (!take(key, text)) return true;
    std::string_view digits = text;
    int base = 10;
    // from_chars does not accept the 0x prefix, so it is stripped: 0x10 gives 16. A bare "0x"
    // stays decimal and fails at the x, and 010 is ten, not octal.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    long long parsed = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), parsed, base);
    const std::string expected =
        "an integer from " + std::to_string(min) + " to " + std::to_string(max);
    // The end test refuses trailing text such as "12abc", and ec reports a number too large for
    // long long.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        parsed < min || parsed > max) {
        return fail(key, text, expected);
    }
    value = parsed;
    return true;
}

bool OptionReader::real(const std::string& key, double min, double max, double& value) {
    std::string text;
    if (!take(key, text)) return true;
    double parsed = 0;
    const char* first = text.data();
    if (!text.empty() && text[0] == '+') ++first;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), parsed);
    // from_chars also reads "inf" and "nan". NaN would slip through both range comparisons, hence
    // the isfinite test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(parsed) || parsed < min || parsed > max) {
        char range[96];
        std::snprintf(range, sizeof range, "a number from %g to %g", min, max);
        return fail(key, text, range);
    }
    value = parsed;
    return true;
}

bool OptionReader::word(const std::string& key, std::size_t maxLength, std::string& value) {
    std::string text;
    if (!take(key, text)) return true;
    bool good = !text.empty() && text.size() <= maxLength;
    for (char c : text) {
        // Bytes above 0x7F are refused whether char is signed or not: they are either negative or
        // greater than '~'.
        if (c <= ' ' || c > '~' || c == ',' || c == ';' || c == '"' || c == '\'') good = false;
    }
    if (!good)
        return fail(key, text, "1 to " + std::to_string(maxLength) + " printable characters");
    value = text;
    return true;
}

bool OptionReader::keyword(const std::string& key, std::initializer_list<std::string_view> allowed,
                           std::string& value) {
    std::string text;
    if (!take(key, text)) return true;
    std::string expected;
    for (std::string_view choice : allowed) {
        if (text == choice) {
            value = text;
            return true;
        }
        expected += (expected.empty() ? "" : " or ") + std::string(choice);
    }
    return fail(key, text, expected);
}

bool OptionReader::text(const std::string& key, std::string& value) { return take(key, value); }

bool OptionReader::peek(const std::string& key, std::string& value) const {
    const auto it = options_.find(key);
    if (it == options_.end()) return false;
    value = it->second;
    return true;
}

bool OptionReader::reject(const std::string& reason) {
    if (error_.empty()) error_ = kind_ + ": " + reason;
    return false;
}

bool OptionReader::finish() {
    if (!error_.empty()) return false;
    if (options_.empty()) return true;
    // The map is sorted, so of several unknown keys the alphabetically first is named.
    error_ = kind_ + ": unknown key \"" + options_.begin()->first.substr(0, 40) + "\"";
    return false;
}

// Only the first '=' of a part divides it, so "a=b=c" gives a the value "b=c", and "a=" gives an
// empty value. Empty text is accepted. On failure, the parts read so far remain in the map.
bool splitParameters(std::string_view text, std::map<std::string, std::string>& parameters) {
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos || eq == 0) return false;
        if (!parameters.emplace(std::string(part.substr(0, eq)), std::string(part.substr(eq + 1)))
                 .second) {
            return false;
        }
        // Must come before the removal: npos + 1 wraps to 0, so nothing would be removed and the
        // same part would come round again as a duplicate.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) return false;  // a trailing comma
    }
    return true;
}

bool readCommonOptions(OptionReader& reader, const DeviceConfig& config,
                       const CommonDefaults& defaults, VxiIdentity& identity) {
    long long slot = defaults.slot;
    long long la = config.logicalAddress >= 0 ? config.logicalAddress : defaults.logicalAddress;
    long long manufacturer = defaults.manufacturerId;
    long long model = defaults.modelCode;
    // -1 marks an absent key, since 0 is a valid address.
    long long laOption = -1;
    reader.integer("slot", 0, 12, slot);
    reader.integer("la", 0, 255, laOption);
    reader.integer("manf", 0, 0xFFFF, manufacturer);
    reader.integer("model", 0, 0xFFFF, model);
    // Covers the four reads above, and also an error the reader already held.
    if (!reader.ok()) return false;
    if (laOption >= 0) {
        if (config.logicalAddress >= 0 && laOption != config.logicalAddress) {
            return reader.reject("la=" + std::to_string(laOption) +
                                 " differs from the logical address " +
                                 std::to_string(config.logicalAddress) + " of the resource name");
        }
        la = laOption;
    }
    // The la key is limited by its reader, so this catches an address from the configuration or
    // the defaults.
    if (la > 255) return reader.reject("logical address " + std::to_string(la) + " is above 255");
    // With a default of 0xCFFF, manf=0x123 becomes 0xC123, while manf=0x5123 is kept as it is.
    if (manufacturer <= 0xFFF) manufacturer |= defaults.manufacturerId & 0xF000;
    if (model <= 0xFFF) model |= defaults.modelCode & 0xF000;
    identity.slot = static_cast<std::int16_t>(slot);
    identity.logicalAddress = static_cast<std::int16_t>(la);
    identity.manufacturerId = static_cast<std::uint16_t>(manufacturer);
    identity.modelCode = static_cast<std::uint16_t>(model);
    return true;
}

}  // namespace sim
