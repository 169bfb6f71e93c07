// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/pattern.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace sim::scpi {
namespace {

// Compiles command patterns into lists of nodes and matches header nodes against them.
// compilePattern() turns '?' and '*' into flags and lets readNode() read one keyword after
// another; text that either finds malformed ends the program through badPattern(). matchPattern()
// compares the flags first, then matchFrom() walks pattern and header together, going back to skip
// optional nodes. The suffix list is shared by all levels of that recursion, so a level that fails
// removes what it added.
[[noreturn]] void badPattern(std::string_view text) {
    std::fprintf(stderr, "rxsim: malformed command pattern \"%.*s\"\n",
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

// Reads one keyword with its optional "<a-b>" suffix range at `pos`.
PatternNode readNode(std::string_view text, std::size_t& pos) {
    PatternNode node;
    const std::size_t start = pos;
    while (pos < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_')) {
        const char c = text[pos];
        // Digits and '_' have no case and belong to both forms: "TRIGger" gives "TRIG" and
        // "TRIGGER".
        if (std::isupper(static_cast<unsigned char>(c)) ||
            std::isdigit(static_cast<unsigned char>(c)) || c == '_') {
            node.shortForm += c;
        }
        node.longForm += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ++pos;
    }
    if (pos == start) badPattern(text);
    if (pos < text.size() && text[pos] == '<') {
        const std::size_t close = text.find('>', pos);
        const std::size_t dash = text.find('-', pos);
        // The dash must lie before the '>', or one from a later node could be taken for this
        // range.
        if (close == std::string_view::npos || dash == std::string_view::npos || dash > close)
            badPattern(text);
        node.hasSuffix = true;
        std::from_chars(text.data() + pos + 1, text.data() + dash, node.suffixMin);
        std::from_chars(text.data() + dash + 1, text.data() + close, node.suffixMax);
        pos = close + 1;
    }
    return node;
}

bool keywordMatches(const PatternNode& node, const Mnemonic& input) {
    return input.keyword == node.shortForm || input.keyword == node.longForm;
}

// Tries every way of leaving out optional nodes; the first complete match wins.
MatchResult matchFrom(const Pattern& pattern, std::size_t p, const std::vector<Mnemonic>& nodes,
                      std::size_t n, std::vector<int>& suffixes) {
    // Both lists must run out together; header nodes left over mean no match.
    if (p == pattern.nodes.size())
        return n == nodes.size() ? MatchResult::Match : MatchResult::NoMatch;
    const PatternNode& node = pattern.nodes[p];
    MatchResult result = MatchResult::NoMatch;
    if (n < nodes.size() && keywordMatches(node, nodes[n])) {
        const int suffix = nodes[n].suffix;
        // A number must be present exactly when the pattern asks for one: "TTLTrg<0-7>" rejects
        // "TTLT", and "TRIGger" rejects "TRIG1".
        if (node.hasSuffix == (suffix >= 0)) {
            if (node.hasSuffix) suffixes.push_back(suffix);
            result = matchFrom(pattern, p + 1, nodes, n + 1, suffixes);
            // The range is checked after the rest has matched, so "TTLT9" is reported as out of
            // range only if the header fits in every other way.
            if (result == MatchResult::Match && node.hasSuffix &&
                (suffix < node.suffixMin || suffix > node.suffixMax)) {
                result = MatchResult::SuffixOutOfRange;
            }
            if (result != MatchResult::Match && node.hasSuffix) suffixes.pop_back();
            if (result != MatchResult::NoMatch) return result;
        }
    }
    // Leaves the node out and tries the same header node against the next one: for
    // "TRIGger[:SEQuence]:COUNt", "TRIG:COUN" skips SEQuence here.
    if (node.optional) return matchFrom(pattern, p + 1, nodes, n, suffixes);
    return result;
}

}  // namespace

Pattern compilePattern(std::string_view text) {
    Pattern pattern;
    std::size_t pos = 0;
    if (!text.empty() && text.back() == '?') {
        pattern.query = true;
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '*') {
        pattern.common = true;
        ++pos;
    }
    while (pos < text.size()) {
        bool optional = false;
        if (text[pos] == '[') {
            optional = true;
            ++pos;
        }
        // The colon of an optional node may stand on either side of the keyword, "[:SEQuence]" or
        // "[SENSe:]".
        if (pos < text.size() && text[pos] == ':') ++pos;
        PatternNode node = readNode(text, pos);
        node.optional = optional;
        if (optional) {
            if (pos < text.size() && text[pos] == ':') ++pos;
            if (pos >= text.size() || text[pos] != ']') badPattern(text);
            ++pos;
        }
        pattern.nodes.push_back(std::move(node));
        if (pos < text.size() && text[pos] == ':') ++pos;
    }
    if (pattern.nodes.empty()) badPattern(text);
    return pattern;
}

// "[SENSe:]VOLTage" gives SENS, SENSE, VOLT and VOLTAGE; the first required node ends the list, as
// no header can start beyond it.
std::vector<std::string> leadingKeywords(const Pattern& pattern) {
    std::vector<std::string> keywords;
    for (const PatternNode& node : pattern.nodes) {
        keywords.push_back(node.shortForm);
        if (node.longForm != node.shortForm) keywords.push_back(node.longForm);
        if (!node.optional) break;
    }
    return keywords;
}

// `header` supplies just the flags; the nodes compared are those in `nodes`. `suffixes` is cleared
// even when nothing matches.
MatchResult matchPattern(const Pattern& pattern, const Header& header,
                         const std::vector<Mnemonic>& nodes, std::vector<int>& suffixes) {
    suffixes.clear();
    if (pattern.common != header.common || pattern.query != header.query)
        return MatchResult::NoMatch;
    return matchFrom(pattern, 0, nodes, 0, suffixes);
}

}  // namespace sim::scpi
