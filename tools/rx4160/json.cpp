// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <rx/json_text.h>

namespace rx4160 {
namespace {

// Turns JSON text into a JsonValue tree and back. parseJson runs a recursive-descent Reader over
// the text: document calls parse, which picks a branch by the first character and is called again
// by array and object for nested values. The reading methods share one position, at_, and a false
// from one of them is passed straight up, with the message already stored. writeJson walks the
// tree recursively and appends to a single string, with jsonNumber choosing the digits.
constexpr int kMaxDepth = 64;

class Reader {
  public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool document(JsonValue& value) {
        if (!parse(value, 0)) return false;
        // Only blanks may follow the value: "1 2" is refused with at_ on the 2.
        skipSpace();
        if (at_ != text_.size()) return error("unexpected text after the value");
        return true;
    }
    std::string message() const { return message_; }

  private:
    bool error(const std::string& what) {
        if (message_.empty()) {
            std::size_t line = 1, column = 1;
            for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
                if (text_[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            message_ =
                "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        }
        return false;
    }
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool literal(const char* word) {
        std::string w(word);
        // compare clips at the end of the text, so a cut-off "tru" is simply unequal.
        if (text_.compare(at_, w.size(), w) != 0) return error("unknown word");
        at_ += w.size();
        return true;
    }
    bool parse(JsonValue& value, int depth) {
        // The outermost value has depth 0, and array and object pass depth + 1, so a value at
        // depth 64 is read and one at 65 refused. This bounds the recursion and with it the call
        // stack.
        if (depth > kMaxDepth) return error("nested too deeply");
        skipSpace();
        if (at_ >= text_.size()) return error("a value is missing");
        char c = text_[at_];
        if (c == '{') return object(value, depth);
        if (c == '[') return array(value, depth);
        if (c == '"') {
            value.type = JsonValue::Type::String;
            return string(value.text);
        }
        if (c == 't' || c == 'f') {
            value.type = JsonValue::Type::Bool;
            value.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            value.type = JsonValue::Type::Null;
            return literal("null");
        }
        // Anything else must be a number; a stray character, such as the bracket in "[1,]", fails
        // there with "a value is missing".
        return number(value);
    }
    bool number(JsonValue& value) {
        std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        // Consumes a run of digits and tells whether there was at least one, which is what refuses
        // "-", "1." and "1e".
        auto digits = [&] {
            std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return error("a value is missing");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return error("digits must follow the decimal point");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return error("digits must follow the exponent");
        }
        value.type = JsonValue::Type::Number;
        // The steps above have delimited the number, so strtod gets just its characters. "-1.5e3"
        // gives -1500, while "1e999" becomes infinite and is refused on the next line.
        value.number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
        if (!std::isfinite(value.number)) return error("number out of range");
        return true;
    }
    bool hex4(unsigned& code) {
        // Makes sure that four characters are left, because the loop reads them without further
        // checks. Each digit shifts in four bits: "00e9" gives 0xE9.
        if (at_ + 4 > text_.size()) return error("bad \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char h = text_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<unsigned>(h - 'A' + 10);
            else
                return error("bad \\u escape");
        }
        return true;
    }
    // The first byte holds the length mark and the top bits, each later byte six bits on top of
    // 0x80: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC. Surrogates must not get here; string
    // combines or refuses them first.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // Expects at_ on the opening quote and leaves it just past the closing one. It appends to out
    // without clearing it, so callers pass an empty string.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        while (true) {
            if (at_ >= text_.size()) return error("unterminated string");
            char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char
            // is signed and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return error("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return error("unterminated string");
            char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    if (!hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00) {
                        unsigned low = 0;
                        // A high surrogate has to be followed directly by the escape of a low one;
                        // at the end of the text compare finds less than two characters and this
                        // fails too.
                        if (text_.compare(at_, 2, "\\u") != 0) return error("lone surrogate");
                        at_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return error("lone surrogate");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return error("lone surrogate");
                    }
                    appendUtf8(out, code);
                    break;
                }
                default: return error("bad escape in a string");
            }
        }
    }
    bool array(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Array;
        ++at_;
        skipSpace();
        // The empty array needs its own exit, because the loop below demands a value on each
        // round, also after a comma.
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        while (true) {
            JsonValue item;
            if (!parse(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            return error("',' or ']' expected");
        }
    }
    bool object(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Object;
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            // This holds after a comma too, so a comma before the closing brace is refused.
            if (at_ >= text_.size() || text_[at_] != '"') return error("a key in quotes expected");
            std::string key;
            if (!string(key)) return false;
            // A second value under the same name could not be reached, since member returns the
            // first match.
            if (value.member(key)) return error("key \"" + key + "\" given twice");
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != ':') return error("':' expected");
            ++at_;
            JsonValue member;
            if (!parse(member, depth + 1)) return false;
            value.add(key, std::move(member));
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            return error("',' or '}' expected");
        }
    }

    // Held by reference, so the text must outlive the Reader and stay unchanged while at_ indexes
    // into it.
    const std::string& text_;
    // Stays at or below text_.size(); compare would throw for a start beyond the end.
    std::size_t at_ = 0;
    std::string message_;
};

// indent is the indentation of the line the value starts on. The caller has already written that
// line's padding, so only the inner lines and the closing bracket are padded here: in an object
// holding an array, the members stand at 2, the array's elements at 4 and its closing bracket at
// 2.
void write(const JsonValue& value, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    switch (value.type) {
        case JsonValue::Type::Null: out += "null"; break;
        case JsonValue::Type::Bool: out += value.boolean ? "true" : "false"; break;
        case JsonValue::Type::Number: out += jsonNumber(value.number); break;
        case JsonValue::Type::String: out += rx::jsonQuoted(value.text); break;
        case JsonValue::Type::Array:
            if (value.items.empty()) {
                out += "[]";
                break;
            }
            out += "[\n";
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                out += pad;
                write(value.items[i], indent + 2, out);
                out += i + 1 < value.items.size() ? ",\n" : "\n";
            }
            out += std::string(static_cast<std::size_t>(indent), ' ') + "]";
            break;
        case JsonValue::Type::Object:
            if (value.items.empty()) {
                out += "{}";
                break;
            }
            out += "{\n";
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                out += pad + rx::jsonQuoted(value.keys[i]) + ": ";
                write(value.items[i], indent + 2, out);
                out += i + 1 < value.items.size() ? ",\n" : "\n";
            }
            out += std::string(static_cast<std::size_t>(indent), ' ') + "}";
            break;
    }
}

}  // namespace

JsonValue JsonValue::of(bool b) {
    JsonValue v;
    v.type = Type::Bool;
    v.boolean = b;
    return v;
}

JsonValue JsonValue::of(double n) {
    JsonValue v;
    v.type = Type::Number;
    v.number = n;
    return v;
}

JsonValue JsonValue::of(const std::string& s) {
    JsonValue v;
    v.type = Type::String;
    v.text = s;
    return v;
}

JsonValue JsonValue::array() {
    JsonValue v;
    v.type = Type::Array;
    return v;
}

JsonValue JsonValue::object() {
    JsonValue v;
    v.type = Type::Object;
    return v;
}

// Adds to both vectors together, because member and write pair keys[i] with items[i]. Duplicates
// are not looked for here; Reader checks before it adds.
void JsonValue::add(const std::string& key, JsonValue value) {
    keys.push_back(key);
    items.push_back(std::move(value));
}

// Searches in order and returns the first match, or null. The pointer leads into items, so a later
// add can invalidate it.
const JsonValue* JsonValue::member(const std::string& key) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return &items[i];
    }
    return nullptr;
}

bool parseJson(const std::string& text, JsonValue& value, std::string& error) {
    Reader reader(text);
    // Cleared first because reading appends to text, items and keys. After a failure, value may
    // hold the part read so far, so callers must go by the result.
    value = JsonValue();
    if (reader.document(value)) return true;
    error = reader.message();
    return false;
}

std::string writeJson(const JsonValue& value) {
    std::string out;
    write(value, 0, out);
    return out + "\n";
}

std::string jsonNumber(double value) {
    // JSON has no infinities or NaN; the instrument's overload value 9.9E37 is finite.
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Tries 15 digits first and stops at the first text that reads back equal; 17 are enough for
    // every double. 0.1 passes at 15, while the sum 0.1 + 0.2 needs 17 and gives
    // 0.30000000000000004. The longest result, with sign and exponent, has 24 characters.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace rx4160
