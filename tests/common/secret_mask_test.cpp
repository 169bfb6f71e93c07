// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx/secret_mask.h"

#include <gtest/gtest.h>

namespace {

// Checks that rx::maskSecurityCodes() hides the code in calibration security commands and leaves
// other text alone, and that rx::asksForSecurityCode() tells a query of the code from other
// commands. The first test walks a table of messages with their masked forms; the second tries
// single messages.
struct MaskCase {
    const char* name;
    const char* message;
    // As long as `message` in every row: the quotes and the block header stay, and one '*'
    // replaces each hidden character.
    const char* masked;
};

// In a block the header decides what is hidden. #210 announces ten bytes, so the ;STAT ON after
// them stays readable, but in #14ab;d the semicolon is one of the four bytes and is masked. #0
// gives no length, so the mask runs to the end, newline included. In a string, a doubled quote
// does not close it: it''s becomes five stars.
const MaskCase kMaskCases[] = {
    {"unsecure command", "CAL:SEC:STAT 0, #16TQ8053", "CAL:SEC:STAT 0, #16******"},
    {"code change and secure", "CAL:SEC:CODE #210ABCDEFGHIJ;STAT ON",
     "CAL:SEC:CODE #210**********;STAT ON"},
    {"long forms, lower case", "calibration:secure:state off,#14ab;d\n",
     "calibration:secure:state off,#14****\n"},
    {"path rule after a sibling", "CAL:SEC:STAT?;CODE #13xyz", "CAL:SEC:STAT?;CODE #13***"},
    {"length past the end", "CAL:SEC:CODE #19abc", "CAL:SEC:CODE #19***"},
    {"indefinite block", "CAL:SEC:CODE #0secret\n", "CAL:SEC:CODE #0*******"},
    {"other blocks untouched", "DATA #13abc", "DATA #13abc"},
    {"secure without a code", "CAL:SEC:STAT 1", "CAL:SEC:STAT 1"},
    {"not the security subsystem", "CAL:LFR 50;*RST", "CAL:LFR 50;*RST"},
    {"a code in double quotes", "CAL:SEC:STAT OFF,\"TQ8053\"", "CAL:SEC:STAT OFF,\"******\""},
    {"a code in single quotes", "cal:sec:stat 0,'TQ8053'\n", "cal:sec:stat 0,'******'\n"},
    {"a new code as a string", "CAL:SEC:CODE \"NEW\"", "CAL:SEC:CODE \"***\""},
    {"long forms, mixed case", "Calibration:Secure:Code 'NEW'", "Calibration:Secure:Code '***'"},
    {"absolute path after a common command", "*CLS;:CAL:SEC:CODE \"AB\"",
     "*CLS;:CAL:SEC:CODE \"**\""},
    {"relative path after a sibling", "CAL:SEC:STAT?;CODE 'x;y'", "CAL:SEC:STAT?;CODE '***'"},
    {"relative path from the subsystem", "CAL:LFR 50;SEC:CODE \"AB\"",
     "CAL:LFR 50;SEC:CODE \"**\""},
    {"a doubled quote inside the code", "CAL:SEC:CODE 'it''s'", "CAL:SEC:CODE '*****'"},
    {"a string that is not closed", "CAL:SEC:CODE \"abc", "CAL:SEC:CODE \"***"},
    {"a control character before the code", "CAL:SEC:CODE\t\"AB\"", "CAL:SEC:CODE\t\"**\""},
    {"a string and a block together", "CAL:SEC:STAT 0,\"AB\";CODE #12CD",
     "CAL:SEC:STAT 0,\"**\";CODE #12**"},
    {"other strings untouched", "FUNC \"VOLT\";DISP:TEXT 'hi'", "FUNC \"VOLT\";DISP:TEXT 'hi'"},
};

TEST(SecretMask, MasksBlockAndStringDataOfSecurityCommandsOnly) {
    for (const MaskCase& c : kMaskCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rx::maskSecurityCodes(c.message), c.masked);
    }
}

// The path carries over a semicolon, so CODE? after CAL:SEC:STAT? is still the security query,
// while CODE with data is not a query.
TEST(SecretMask, RecognisesTheCodeQuery) {
    EXPECT_TRUE(rx::asksForSecurityCode("CAL:SEC:CODE?\n"));
    EXPECT_TRUE(rx::asksForSecurityCode("*CLS;:calibration:secure:code?"));
    EXPECT_TRUE(rx::asksForSecurityCode("CAL:SEC:STAT?;CODE?"));
    EXPECT_FALSE(rx::asksForSecurityCode("CAL:SEC:STAT?"));
    EXPECT_FALSE(rx::asksForSecurityCode("CAL:SEC:CODE #13abc"));
}

}  // namespace
