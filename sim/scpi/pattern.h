// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Command header patterns in the notation of SCPI manuals: upper case letters form the short
// form and the whole keyword the long form ("TRIGger"), "[...]" marks an optional node
// ("TRIGger[:SEQuence]:COUNt"), "<a-b>" a required numeric suffix with its range
// ("OUTPut:TTLTrg<0-7>"), a leading '*' a common command and a trailing '?' the query form.

#include <string>
#include <string_view>
#include <vector>

#include "scpi/lexer.h"

namespace sim::scpi {

struct PatternNode {
    std::string shortForm;  // upper case
    std::string longForm;   // upper case
    bool optional = false;
    bool hasSuffix = false;
    int suffixMin = 0;
    int suffixMax = 0;
};

struct Pattern {
    bool common = false;
    bool query = false;
    std::vector<PatternNode> nodes;
};

// Compiles a pattern of the command table. A malformed pattern is a programming error of the
// table and aborts with its text.
Pattern compilePattern(std::string_view text);

// The keywords (upper case, short and long forms) the first node of a header matching `pattern`
// can have: those of its first node and, while nodes are optional, of the nodes after them. A
// header whose first node is none of them cannot match, so the engine looks rows up by it.
std::vector<std::string> leadingKeywords(const Pattern& pattern);

enum class MatchResult { NoMatch, Match, SuffixOutOfRange };

// Matches the resolved header nodes against `pattern`; on a match `suffixes` holds the numeric
// suffixes of the pattern's suffix nodes in order.
MatchResult matchPattern(const Pattern& pattern, const Header& header,
                         const std::vector<Mnemonic>& nodes, std::vector<int>& suffixes);

}  // namespace sim::scpi
