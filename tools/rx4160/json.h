// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A small JSON value with a reader and a writer: what configuration files and --json need.

#include <string>
#include <vector>

namespace rx4160 {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;   // Array elements, or Object member values in file order
    std::vector<std::string> keys;  // Object member names, one per item

    static JsonValue of(bool b);
    static JsonValue of(double n);
    static JsonValue of(const std::string& s);
    static JsonValue array();
    static JsonValue object();
    void add(const std::string& key, JsonValue value);
    const JsonValue* member(const std::string& key) const;
};

// Parses the whole text (RFC 8259; nesting at most 64 deep). On failure `error` says where.
bool parseJson(const std::string& text, JsonValue& value, std::string& error);
// Pretty-printed with two-space indentation, ending in a line feed.
std::string writeJson(const JsonValue& value);
// Shortest text that reads back as the same double.
std::string jsonNumber(double value);

}  // namespace rx4160
