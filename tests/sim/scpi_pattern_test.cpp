// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include "scpi/lexer.h"
#include "scpi/pattern.h"

namespace {

using sim::scpi::MatchResult;

// Tests whether a command header fits a pattern that describes its allowed spellings. Each row
// goes through the real lexer first, so the matcher gets the same nodes and numeric suffixes as it
// would from a received message. The result is a match, no match, or a suffix outside its range,
// and a match also delivers the suffix values.
struct PatternCase {
    const char* name;
    const char* pattern;
    const char* header;
    MatchResult expected;
    int suffix;  // the first numeric suffix on a match, -1 for none
};

// Capitals in a pattern give the short form: TRIGger accepts TRIG and TRIGGER in any case, but not
// TRIGG. Brackets mark a node that may be left out, and <0-7> demands a suffix in that range. So
// TTLT7 matches, TTLT8 is reported as out of range, and TTLT without a number does not match.
const PatternCase kCases[] = {
    {"short form", "TRIGger[:SEQuence]:COUNt", "TRIG:COUN", MatchResult::Match, -1},
    {"long form with the optional node", "TRIGger[:SEQuence]:COUNt", "trigger:sequence:count",
     MatchResult::Match, -1},
    {"mixed forms", "TRIGger[:SEQuence]:COUNt", "TRIG:SEQUENCE:COUN", MatchResult::Match, -1},
    {"no abbreviation in between", "TRIGger[:SEQuence]:COUNt", "TRIGG:COUN", MatchResult::NoMatch,
     -1},
    {"missing node", "TRIGger[:SEQuence]:COUNt", "TRIG", MatchResult::NoMatch, -1},
    {"extra node", "TRIGger[:SEQuence]:COUNt", "TRIG:COUN:X", MatchResult::NoMatch, -1},
    {"query form only for a query row", "TRIGger[:SEQuence]:COUNt", "TRIG:COUN?",
     MatchResult::NoMatch, -1},
    {"leading optional node", "[SENSe:]VOLTage[:DC]:RANGe[:UPPer]", "VOLT:RANG", MatchResult::Match,
     -1},
    {"every optional node", "[SENSe:]VOLTage[:DC]:RANGe[:UPPer]", "SENS:VOLT:DC:RANG:UPP",
     MatchResult::Match, -1},
    {"another node in an optional place", "[SENSe:]VOLTage[:DC]:RANGe[:UPPer]", "VOLT:AC:RANG",
     MatchResult::NoMatch, -1},
    {"suffix in range", "OUTPut:TTLTrg<0-7>[:STATe]", "OUTP:TTLT0", MatchResult::Match, 0},
    {"suffix with optional leaf", "OUTPut:TTLTrg<0-7>[:STATe]", "OUTP:TTLTRG7:STAT",
     MatchResult::Match, 7},
    {"suffix out of range", "OUTPut:TTLTrg<0-7>[:STATe]", "OUTP:TTLT8",
     MatchResult::SuffixOutOfRange, -1},
    {"required suffix missing", "OUTPut:TTLTrg<0-7>[:STATe]", "OUTP:TTLT", MatchResult::NoMatch,
     -1},
    {"node without suffix", "OUTPut:TTLTrg:POLarity", "OUTP:TTLT:POL", MatchResult::Match, -1},
    {"suffix where none is taken", "OUTPut:TTLTrg:POLarity", "OUTP:TTLT1:POL", MatchResult::NoMatch,
     -1},
    {"common command", "*IDN?", "*idn?", MatchResult::Match, -1},
    {"common is not a path", "*IDN?", "IDN?", MatchResult::NoMatch, -1},
    {"underscore in a keyword", "MFGTEST:CAL_SCALE?", "MFGTEST:cal_scale?", MatchResult::Match, -1},
};

TEST(ScpiPattern, MatchesHeadersByTheirShortAndLongForms) {
    for (const PatternCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto messages = sim::scpi::lexInput(c.header);
        // Must stop the test on failure, because the next line indexes the first message.
        ASSERT_EQ(messages.size(), 1u);
        const sim::scpi::Header& header = messages[0][0].header;
        std::vector<int> suffixes;
        const sim::scpi::Pattern pattern = sim::scpi::compilePattern(c.pattern);
        EXPECT_EQ(sim::scpi::matchPattern(pattern, header, header.nodes, suffixes), c.expected);
        // The suffix is compared on a match only; for other results the expected field is just a
        // placeholder.
        if (c.expected == MatchResult::Match) {
            EXPECT_EQ(suffixes.empty() ? -1 : suffixes[0], c.suffix);
        }
    }
}

}  // namespace
