// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx/secret_mask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* name;
    const char* message;
    const char* masked;
};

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
};

TEST(SecretMask, MasksBlockDataOfSecurityCommandsOnly) {
    for (const MaskCase& c : kMaskCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rx::maskSecurityCodes(c.message), c.masked);
    }
}

TEST(SecretMask, RecognisesTheCodeQuery) {
    EXPECT_TRUE(rx::asksForSecurityCode("CAL:SEC:CODE?\n"));
    EXPECT_TRUE(rx::asksForSecurityCode("*CLS;:calibration:secure:code?"));
    EXPECT_TRUE(rx::asksForSecurityCode("CAL:SEC:STAT?;CODE?"));
    EXPECT_FALSE(rx::asksForSecurityCode("CAL:SEC:STAT?"));
    EXPECT_FALSE(rx::asksForSecurityCode("CAL:SEC:CODE #13abc"));
}

}  // namespace
