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

// The same as a string in either quote, in any case, after ';' and a relative path. These rows
// pass once the shared masking helper masks string parameters as well as blocks.
TEST(CalibrationSecurity, ReceivedMessagesMaskACodeGivenAsAString) {
    auto dmm = simtest::makeMultimeter();
    const char* messages[] = {
        "CAL:SEC:STAT OFF,\"TQ8053\"",
        "cal:sec:stat off, 'TQ8053'",
        "*CLS;:CALibration:SECure:STATe 0,\"TQ8053\"",
        "CAL:SEC:CODE \"SECRET\"",
        "CAL:SEC:STAT ON;CODE 'HIDDEN'",
        "CAL:SEC:STAT ON;STAT OFF,\"WRONG9\"",
    };
    for (const char* message : messages) send(*dmm, message);
    const std::vector<std::string> received = sim::rx4160Controls(dmm)->receivedMessages();
    ASSERT_EQ(received.size(), std::size(messages));
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(received[i]);
        for (const char* code : {"TQ8053", "SECRET", "HIDDEN", "WRONG9"})
            EXPECT_EQ(received[i].find(code), std::string::npos);
        EXPECT_EQ(received[i].size(), std::string(messages[i]).size() + 1);
    }
}

// Every spelling of the security commands the instrument takes: long and short forms in any
// case, the code as a string in either quote or as a definite or indefinite block, after ';'
// with the path continued or from the root.
TEST(CalibrationSecurity, EverySpellingOfTheCodeIsTaken) {
    struct Row {
        const char* message;
        const char* reply;  // the message's own response; empty: none
        const char* state;  // CAL:SEC:STAT? afterwards
    };
    const Row rows[] = {
        {"CAL:SEC:STAT OFF,\"TQ8053\"", "", "0"},
        {"CAL:SEC:STAT OFF,'TQ8053'", "", "0"},
        {"cal:sec:stat 0, \"TQ8053\"", "", "0"},
        {"CALibration:SECure:STATe OFF,#16TQ8053", "", "0"},
        {"Calibration:Secure:State 0,#0TQ8053", "", "0"},
        {"*CLS;:CAL:SEC:STAT OFF,'TQ8053'", "", "0"},
        {"CAL:SEC:STAT ON;STAT OFF,\"TQ8053\"", "", "0"},
        {"CAL:SEC:STAT?;STAT OFF,#16TQ8053", "1", "0"},
        {"CAL:SEC:STAT OFF,\"tq8053\"", "", "1"},  // the code is compared exactly
        {"CAL:SEC:STAT OFF,\"TQ8053\";CODE \"NEW\";STAT ON;STAT OFF,'NEW'", "", "0"},
        {"CAL:SEC:STAT OFF,'TQ8053';CODE #13ABC;:CAL:SEC:STAT ON;STAT OFF,\"ABC\"", "", "0"},
        {"CAL:SEC:STAT OFF,'TQ8053';:CAL:SEC:CODE 'X';STAT ON;STAT OFF,#11X", "", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        auto dmm = simtest::makeMultimeter();
        send(*dmm, row.message);
        if (*row.reply) {
            EXPECT_EQ(simtest::readResponse(*dmm), row.reply);
        }
        EXPECT_EQ(query(*dmm, "CAL:SEC:STAT?"), row.state);
        const bool refused = std::string(row.state) == "1";
        EXPECT_EQ(query(*dmm, "SYST:ERR?"),
                  refused ? "-224,\"Illegal parameter value;incorrect security code\""
                          : "+0,\"No error\"");
    }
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
