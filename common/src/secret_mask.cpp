// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx/secret_mask.h"

#include <cctype>
#include <vector>

namespace rx {
namespace {

using Path = std::vector<std::string_view>;

// As the instrument reads a message: every control character and the blank separate a header
// from its parameters (IEEE 488.2 white space, and the line feed that ends a message).
bool isSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Keyword match in SCPI style: exactly the short form or exactly the long form, any case.
bool keywordIs(std::string_view word, std::string_view shortForm, std::string_view longForm) {
    if (word.size() != shortForm.size() && word.size() != longForm.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != longForm[i]) return false;
    }
    return true;
}

bool isSecurityPath(const Path& path) {
    return path.size() >= 2 && keywordIs(path[0], "CAL", "CALIBRATION") &&
           keywordIs(path[1], "SEC", "SECURE");
}

// Finds the data of the block whose '#' stands at `hash`; returns one past the block, and sets
// `dataBegin` (npos when the '#' starts no block, for example "#H1F").
std::size_t skipBlock(std::string_view text, std::size_t hash, std::size_t& dataBegin) {
    std::size_t pos = hash + 1;
    if (pos >= text.size() || !isDigit(text[pos])) {
        dataBegin = std::string_view::npos;
        return pos;
    }
    int digits = text[pos++] - '0';
    if (digits == 0) {  // indefinite length: the block runs to the end of the message
        dataBegin = pos;
        return text.size();
    }
    std::size_t length = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
        if (pos >= text.size() || !isDigit(text[pos])) {
            dataBegin = pos;
            return text.size();
        }
        length = length * 10 + static_cast<std::size_t>(text[pos] - '0');
    }
    dataBegin = pos;
    return length > text.size() - pos ? text.size() : pos + length;
}

// Finds the end of the string whose opening quote stands at `quote`; returns one past the
// closing quote and sets `dataEnd` to the closing quote (both the end of the text when the string
// is not closed). A doubled quote is part of the string.
std::size_t skipString(std::string_view text, std::size_t quote, std::size_t& dataEnd) {
    const char mark = text[quote];
    std::size_t pos = quote + 1;
    while (pos < text.size()) {
        if (text[pos] == mark) {
            if (pos + 1 < text.size() && text[pos + 1] == mark) {
                pos += 2;
                continue;
            }
            dataEnd = pos;
            return pos + 1;
        }
        ++pos;
    }
    dataEnd = text.size();
    return text.size();
}

// Walks the program units of a message, keeping the SCPI header path rule. Data is opaque: a ';'
// inside a code must not end the unit early, so blocks are skipped by their lengths and strings
// to their closing quotes. `onUnit(path, query)` is called once per unit; `onData(path, begin,
// end)` per block or string, with the bytes of its data.
template <typename OnUnit, typename OnData>
void walkUnits(std::string_view text, OnUnit onUnit, OnData onData) {
    Path previous;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        std::size_t headerBegin = pos;
        while (pos < text.size() && !isSpace(text[pos]) && text[pos] != ';' && text[pos] != '?')
            ++pos;
        std::string_view header = text.substr(headerBegin, pos - headerBegin);
        bool common = !header.empty() && header[0] == '*';
        Path path;
        if (!common) {
            if (!header.empty() && header[0] != ':' && previous.size() > 1)
                path.assign(previous.begin(), previous.end() - 1);
            std::size_t start = 0;
            while (start < header.size()) {
                std::size_t colon = header.find(':', start);
                if (colon == std::string_view::npos) colon = header.size();
                if (colon > start) path.push_back(header.substr(start, colon - start));
                start = colon + 1;
            }
        }
        bool query = pos < text.size() && text[pos] == '?';
        onUnit(path, query);
        while (pos < text.size() && text[pos] != ';') {
            if (text[pos] == '#') {
                std::size_t dataBegin;
                std::size_t after = skipBlock(text, pos, dataBegin);
                if (dataBegin != std::string_view::npos) onData(path, dataBegin, after);
                pos = after;
            } else if (text[pos] == '"' || text[pos] == '\'') {
                std::size_t dataEnd;
                std::size_t after = skipString(text, pos, dataEnd);
                onData(path, pos + 1, dataEnd);
                pos = after;
            } else {
                ++pos;
            }
        }
        if (!common) previous = path;
        if (pos < text.size()) ++pos;  // the ';'
    }
}

}  // namespace

std::string maskSecurityCodes(std::string_view message) {
    std::string masked(message);
    walkUnits(
        message, [](const Path&, bool) {},
        [&](const Path& path, std::size_t begin, std::size_t end) {
            if (!isSecurityPath(path)) return;
            for (std::size_t i = begin; i < end; ++i) masked[i] = kMaskChar;
        });
    return masked;
}

bool asksForSecurityCode(std::string_view message) {
    bool asks = false;
    walkUnits(
        message,
        [&](const Path& path, bool query) {
            if (query && path.size() == 3 && isSecurityPath(path) &&
                keywordIs(path[2], "CODE", "CODE"))
                asks = true;
        },
        [](const Path&, std::size_t, std::size_t) {});
    return asks;
}

}  // namespace rx
