// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include "device_helpers.h"

namespace {

using simtest::query;
using simtest::send;

TEST(CalibrationSecurity, ReceivedMessagesNeverHoldACodeInTheClear) {
    auto dmm = simtest::makeMultimeter();
    const char* messages[] = {
        "CAL:SEC:STAT 0, #16TQ8053",      "CAL:SEC:CODE #16SECRET;STAT ON",
        "cal:secure:state off,#16SECRET", "CAL:SEC:CODE #210ABCDEFGHIJ",
        "CAL:SEC:STAT OFF,#16WRONG9",
    };
    for (const char* message : messages) send(*dmm, message);
    const std::vector<std::string> received = sim::rx4160Controls(dmm)->receivedMessages();
    ASSERT_EQ(received.size(), std::size(messages));
    for (const std::string& text : received) {
        SCOPED_TRACE(text);
        for (const char* code : {"TQ8053", "SECRET", "ABCDEFGHIJ", "WRONG9"}) {
            EXPECT_EQ(text.find(code), std::string::npos);
        }
    }
    EXPECT_EQ(received[0], "CAL:SEC:STAT 0, #16******\n");
    EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?"), "0");  // the codes themselves were taken as sent
}

TEST(CalibrationSecurity, OnlyTheCurrentCodeUnsecures) {
    auto dmm = simtest::makeMultimeter({{"security_code", "OLD"}});
    send(*dmm, "CAL:SEC:STAT 0,#16TQ8053");
    send(*dmm, "CAL:SEC:STAT 0,#12OL");
    send(*dmm, "CAL:SEC:STAT 0,#14OLDX");
    send(*dmm, "CAL:SEC:STAT 0,#13old");
    EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?"), "1");
    send(*dmm, "CAL:SEC:STAT 0,#13OLD");
    EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?"), "0");
    // While unsecured the code may change; securing needs no code.
    send(*dmm, "CAL:SEC:CODE #19NEW-CODE1;STAT ON");
    EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?"), "1");
    send(*dmm, "CAL:SEC:STAT 0,#13OLD");
    EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?"), "1");
    send(*dmm, "CAL:SEC:STAT 0,#19NEW-CODE1");
    EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?;CODE?"), "0;NEW-CODE1");
}

TEST(CalibrationSecurity, SecuredInstrumentRefusesEveryCalibrationChange) {
    auto dmm = simtest::makeMultimeter();
    for (const char* command :
         {"CAL:STOR", "CAL:DEF", "CAL:RES", "CAL:VAL 1", "CAL:SEC:CODE #13ABC"}) {
        SCOPED_TRACE(command);
        send(*dmm, "*CLS");
        send(*dmm, command);
        EXPECT_EQ(query(*dmm, "*ESR?"), "16");
        EXPECT_EQ(query(*dmm, "SYST:ERR?"), "-203,\"Command protected;calibration secured\"");
    }
    EXPECT_EQ(query(*dmm, "CAL:NUMB?"), "0");
    send(*dmm, "CAL:SEC:STAT 0,#16TQ8053");
    EXPECT_EQ(query(*dmm, "CAL:SEC:CODE?"), "TQ8053");
}

}  // namespace
