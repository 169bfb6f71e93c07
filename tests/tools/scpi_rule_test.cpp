// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The rule by which rx4160 scpi tells a query from a command.
#include <gtest/gtest.h>

#include "scpi_rule.h"

namespace {

// Feeds isQuery a table of SCPI messages with the verdict expected for each. A question mark
// counts only at the end of a header, in whichever unit of the message it stands; inside strings,
// data blocks and parameters it is plain data.
TEST(ScpiRule, AQueryIsAHeaderEndingInAQuestionMark) {
    struct Case {
        const char* name;
        const char* message;
        bool query;
    };
    // In #14AB?C the 1 says that one length digit follows and the 4 that four bytes, AB?C, are
    // data; the next semicolon therefore starts a new unit. #19AB? announces nine bytes but has
    // three, and #0 runs to the end of the message, so their question marks stay data.
    const Case cases[] = {
        {"common query", "*IDN?", true},
        {"query with a line feed", "SYST:ERR?\n", true},
        {"leading blanks", "  FUNC?", true},
        {"query with parameters", "MEAS:VOLT? 10,0.001", true},
        {"query after a command", "TRIG:COUN 7;COUN?", true},
        {"query after a string", "FUNC \"RES\";:FUNC?", true},
        {"command", "*CLS", false},
        {"command with a number", "VOLT:RANG 10", false},
        {"in a double-quoted string", "FUNC \"VOLT?\"", false},
        {"in a single-quoted string", "FUNC 'VOLT?'", false},
        {"doubled quote inside a string", "FUNC \"A\"\"?\"", false},
        {"in a definite block", "CAL:SEC:STAT OFF,#14AB?C", false},
        {"query after a definite block", "CAL:SEC:STAT OFF,#14AB?C;:CAL:SEC:STAT?", true},
        {"in an indefinite block", "CAL:SEC:STAT OFF,#0AB?C", false},
        {"among the parameters", "VOLT:RANG 10?", false},
        {"unterminated string", "FUNC \"VOLT?", false},
        {"block longer than the message", "CAL:SEC:STAT OFF,#19AB?", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rx4160::isQuery(c.message), c.query) << c.message;
    }
}

}  // namespace
