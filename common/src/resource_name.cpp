// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rx/ascii.h>
#include <rx/resource_name.h>

#include <array>
#include <vector>

namespace rx {
namespace {

// Selects the check parseFields makes on a token, and with it which of the two member pointers in
// Field is used.
enum class FieldKind { Number, Host, DeviceName };

// One position after the board in a resource name. The member pointer says where a parsed value
// goes, and canonical() reads it back through the same pointer. In the table below the pointer
// that does not fit the kind is null, and min and max are read for numbers only.
struct Field {
    FieldKind kind;
    std::int32_t ResourceName::*number;  // Number fields
    std::string ResourceName::*text;     // Host and DeviceName fields
    std::int32_t min;
    std::int32_t max;
    bool optional;
    const char* defaultText;  // written into an omitted text field; nullptr: stays absent
};

// One row per accepted interface and class pair. The two TCPIP rows share their prefix and are
// told apart by the class keyword.
struct Descriptor {
    std::uint16_t interfaceType;
    const char* prefix;
    const char* resourceClass;
    bool classOptional;  // "::INSTR" may be left out
    std::array<Field, 2> fields;
    // The array has two places even when a row uses one; the spare place holds null pointers, so
    // loops must stop at this count.
    std::size_t fieldCount;
};

constexpr Field kLogicalAddress{
    FieldKind::Number, &ResourceName::logicalAddress, nullptr, 0, 511, false, nullptr};

// Longer prefixes first, so that "GPIB-VXI" is never taken for "GPIB".
const Descriptor kDescriptors[] = {
    {kInterfaceGpibVxi, "GPIB-VXI", "INSTR", true, {kLogicalAddress}, 1},
    {kInterfaceVxi, "VXI", "INSTR", true, {kLogicalAddress}, 1},
    {kInterfaceGpib,
     "GPIB",
     "INSTR",
     true,
     {Field{FieldKind::Number, &ResourceName::primaryAddress, nullptr, 0, 30, false, nullptr},
      Field{FieldKind::Number, &ResourceName::secondaryAddress, nullptr, 0, 30, true, nullptr}},
     2},
    {kInterfaceTcpip,
     "TCPIP",
     "INSTR",
     true,
     {Field{FieldKind::Host, nullptr, &ResourceName::host, 0, 0, false, nullptr},
      Field{FieldKind::DeviceName, nullptr, &ResourceName::deviceName, 0, 0, true, "inst0"}},
     2},
    {kInterfaceTcpip,
     "TCPIP",
     "SOCKET",
     false,
     {Field{FieldKind::Host, nullptr, &ResourceName::host, 0, 0, false, nullptr},
      Field{FieldKind::Number, &ResourceName::port, nullptr, 1, 65535, false, nullptr}},
     2},
};

// Nine digits at most keep the value within 999999999, so the sum cannot overflow 32 bits before
// the range is tested. Leading zeros count towards the nine. `out` is written only on success.
bool parseNumber(std::string_view token, std::int32_t min, std::int32_t max, std::int32_t& out) {
    if (token.empty() || token.size() > 9) return false;
    std::int32_t value = 0;
    for (char c : token) {
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return false;
    out = value;
    return true;
}

bool isHostChar(char c) { return isAlnum(c) || c == '.' || c == '-' || c == '_'; }

// A host name, a dotted IPv4 address, or an IPv6 address in brackets.
bool validHost(std::string_view token) {
    if (token.empty()) return false;
    if (token.front() == '[') {
        // At least one character must stand between the brackets, so "[]" is refused. The loop
        // then checks the characters, not the grammar of the address.
        if (token.size() < 3 || token.back() != ']') return false;
        for (char c : token.substr(1, token.size() - 2))
            if (!(isXDigit(c) || c == ':' || c == '.' || c == '%')) return false;
        return true;
    }
    for (char c : token)
        if (!isHostChar(c)) return false;
    return true;
}

// LAN device names such as "inst0", "gpib0,2" or "hislip0,4880".
bool validDeviceName(std::string_view token) {
    // The leading letter keeps a bare port from passing as a device name: "TCPIP0::host::5025"
    // without its class is refused, not read as an instrument called "5025".
    if (token.empty() || !isAlpha(token.front())) return false;
    for (char c : token)
        if (!(isAlnum(c) || c == '_' || c == ',')) return false;
    return true;
}

// Splits at "::", keeping an IPv6 address in brackets whole.
bool splitTokens(std::string_view text, std::vector<std::string_view>& tokens) {
    // "TCPIP0::[fe80::1]::5025::SOCKET" gives four tokens, because the "::" at depth 1 does not
    // split. The tokens are views into `text` and must not outlive it.
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            tokens.push_back(text.substr(start, i - start));
            start = i + 2;
            // Steps over the second colon of the pair, which the loop would otherwise examine
            // again.
            ++i;
        }
        if (depth < 0) return false;
    }
    tokens.push_back(text.substr(start));
    // An empty token comes from a leading, trailing or doubled separator, as in "VXI0::::INSTR",
    // and makes the name malformed.
    for (auto t : tokens)
        if (t.empty()) return false;
    return depth == 0;
}

bool parseBoard(std::string_view token, const char* prefix, std::uint16_t& board) {
    std::string_view p(prefix);
    if (token.size() < p.size() || !equalsIgnoreCase(token.substr(0, p.size()), p)) return false;
    std::string_view digits = token.substr(p.size());
    if (digits.empty()) {
        board = 0;
        return true;
    }
    // Parsed in 32 bits first; the upper limit of 65535 makes the narrowing below lossless.
    std::int32_t value = 0;
    if (!parseNumber(digits, 0, 65535, value)) return false;
    board = static_cast<std::uint16_t>(value);
    return true;
}

// Binds the tokens from `first` up to but excluding `last` to the row's fields by position, so
// optional fields have to come last in a row. "GPIB0::5" has one token for two fields: it becomes
// the primary address and the secondary stays -1.
bool parseFields(const Descriptor& d, const std::vector<std::string_view>& tokens,
                 std::size_t first, std::size_t last, ResourceName& out) {
    std::size_t count = last - first;
    std::size_t required = 0;
    for (std::size_t i = 0; i < d.fieldCount; ++i)
        if (!d.fields[i].optional) ++required;
    if (count < required || count > d.fieldCount) return false;
    for (std::size_t i = 0; i < d.fieldCount; ++i) {
        const Field& f = d.fields[i];
        if (i >= count) {
            if (f.defaultText) out.*(f.text) = f.defaultText;
            continue;
        }
        std::string_view token = tokens[first + i];
        switch (f.kind) {
            case FieldKind::Number:
                if (!parseNumber(token, f.min, f.max, out.*(f.number))) return false;
                break;
            case FieldKind::Host:
                if (!validHost(token)) return false;
                out.*(f.text) = std::string(token);
                break;
            case FieldKind::DeviceName:
                if (!validDeviceName(token)) return false;
                out.*(f.text) = std::string(token);
                break;
        }
    }
    return true;
}

// A class keyword is never a field: "TCPIP0::host::SOCKET" is a socket without a port, not an
// instrument with the device name "SOCKET".
bool isClassName(std::string_view token) {
    for (const auto& d : kDescriptors)
        if (equalsIgnoreCase(token, d.resourceClass)) return true;
    return false;
}

// The class is compared exactly here, unlike in parsing, so a ResourceName filled in by hand needs
// it in upper case.
const Descriptor* descriptorOf(const ResourceName& name) {
    for (const auto& d : kDescriptors)
        if (d.interfaceType == name.interfaceType && name.resourceClass == d.resourceClass)
            return &d;
    return nullptr;
}

}  // namespace

bool parseResourceName(std::string_view text, ResourceName& out) {
    std::vector<std::string_view> tokens;
    if (text.empty() || text.size() >= kResourceNameCapacity || !splitTokens(text, tokens) ||
        tokens.size() < 2)
        return false;
    for (const auto& d : kDescriptors) {
        // A fresh name for each row, so that fields stored by a row that then fails do not leak
        // into the next, and `out` stays untouched unless a row matches completely.
        ResourceName name;
        if (!parseBoard(tokens[0], d.prefix, name.board)) continue;
        std::size_t last = tokens.size();
        // The class token is cut off before the fields are bound. For "TCPIP0::host::SOCKET" the
        // INSTR row is skipped by the test below, and the SOCKET row is left with one field where
        // two are required, so the name is refused.
        if (equalsIgnoreCase(tokens.back(), d.resourceClass))
            --last;
        else if (!d.classOptional || isClassName(tokens.back()))
            continue;
        name.interfaceType = d.interfaceType;
        name.resourceClass = d.resourceClass;
        if (!parseFields(d, tokens, 1, last, name)) continue;
        out = std::move(name);
        return true;
    }
    return false;
}

std::string ResourceName::canonical() const {
    const Descriptor* d = descriptorOf(*this);
    // No row fits the interface and class, for example in a default-constructed name: the result
    // is an empty string.
    if (!d) return {};
    std::string s = d->prefix;
    s += std::to_string(board);
    for (std::size_t i = 0; i < d->fieldCount; ++i) {
        const Field& f = d->fields[i];
        if (f.kind == FieldKind::Number) {
            std::int32_t v = this->*(f.number);
            if (v < 0) continue;  // an omitted optional number
            s += "::" + std::to_string(v);
        } else {
            const std::string& t = this->*(f.text);
            if (t.empty()) continue;
            s += "::" + t;
        }
    }
    s += "::";
    s += d->resourceClass;
    return s;
}

// Lower-casing covers host and device name too, so names that differ only in case share one key.
// Names without a canonical form all get the empty key.
std::string resourceKey(const ResourceName& name) { return toLower(name.canonical()); }

}  // namespace rx
