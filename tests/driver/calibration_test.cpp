// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <string>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

using Calibration = ScriptedInstrument;

// Each row gives a label, the driver call, the scripted replies keyed by message text, the
// messages the call must write in order and, where it must fail, the status. The line feed is part
// of the text, so "CAL:DEF\n" and "*ESR?" have to be spelt exactly. Refused values sit just
// outside accepted ones: 50 and 400 Hz are sent, while 49 and 401 give a parameter error and an
// empty message list.
TEST_F(Calibration, CommandsAndQueriesHaveTheirTexts) {
    const Exchange exchanges[] = {
        {"defaults", kprx4160_calDef, {}, {"CAL:DEF\n", "*ESR?"}},
        {"reset", kprx4160_calReset, {}, {"CAL:RES\n", "*ESR?"}},
        {"zero update", kprx4160_calZeroUpdate, {}, {"CAL:ZERO:UPD\n", "*ESR?"}},
        {"line frequency 50",
         [](ViSession s) { return kprx4160_calLfr(s, 50); },
         {},
         {"CAL:LFR 50\n", "*ESR?"}},
        {"line frequency 400",
         [](ViSession s) { return kprx4160_calLfr(s, 400); },
         {},
         {"CAL:LFR 400\n", "*ESR?"}},
        {"line frequency 49",
         [](ViSession s) { return kprx4160_calLfr(s, 49); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"line frequency 401",
         [](ViSession s) { return kprx4160_calLfr(s, 401); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"line frequency query truncates a real",
         [](ViSession s) {
             ViInt16 value = 0;
             const ViStatus status = kprx4160_calLfr_Q(s, &value);
             // The reply is a real in exponent form. A plain integer parse of "+6.0E+01" would
             // stop at the point and give 6, so 60 shows that the whole number was read before it
             // was narrowed.
             EXPECT_EQ(value, 60);
             return status;
         },
         {{"CAL:LFR?\n", "+6.0E+01\n"}},
         {"CAL:LFR?\n", "*ESR?"}},
        {"count in exponent form",
         [](ViSession s) {
             ViInt16 value = 0;
             const ViStatus status = kprx4160_calNumb_Q(s, &value);
             // Here too an integer parse would stop early, at 1 instead of 12.
             EXPECT_EQ(value, 12);
             return status;
         },
         {{"CAL:NUMB?\n", "1.2E+01\n"}},
         {"CAL:NUMB?\n", "*ESR?"}},
        {"zero on a range",
         [](ViSession s) { return kprx4160_calZero(s, 0.1); },
         {},
         {"CAL:ZERO 0.1\n", "*ESR?"}},
        {"zero out of range",
         [](ViSession s) { return kprx4160_calZero(s, 300.5); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"zero value of a range",
         [](ViSession s) {
             ViReal64 value = 0;
             const ViStatus status = kprx4160_calZero_Q(s, 300.0, &value);
             // The range goes out as "300" without decimals, and the negative reading comes back
             // with its sign and exponent intact.
             EXPECT_DOUBLE_EQ(value, -2.5e-6);
             return status;
         },
         {{"CAL:ZERO? 300\n", "-2.5E-06\n"}},
         {"CAL:ZERO? 300\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
}

// The session is parameter 1, so a bad current flag is reported as 2, a bad function as 3 and a
// bad range as 4. A good call sends two queries, gain before offset, and a single event status
// check after both.
TEST_F(Calibration, GainAndOffsetOfAFunctionAndRange) {
    ViReal64 gain = 0;
    ViReal64 offset = 0;
    auto query = [&](ViBoolean current, ViInt16 function, ViReal64 range) {
        // The three arguments are captured by value because they end when `query` returns, before
        // the row is run. `gain` and `offset` are locals of the test and outlive the table, so
        // they are captured by reference.
        return [&, current, function, range](ViSession s) {
            return kprx4160_calGainOffset_Q(s, current, function, range, &gain, &offset);
        };
    };
    const Exchange exchanges[] = {
        {"AC voltage on 300 V",
         query(0, 2, 300.0),
         {{"CAL:CONV:GAIN:VOLT:AC? 300\n", "1.0001\n"},
          {"CAL:CONV:OFFS:VOLT:AC? 300\n", "-0.002\n"}},
         {"CAL:CONV:GAIN:VOLT:AC? 300\n", "CAL:CONV:OFFS:VOLT:AC? 300\n", "*ESR?"}},
        {"four-wire resistance writes the range in exponent form",
         query(0, 0, 20000000.0),
         {{"CAL:CONV:GAIN:FRES? 2e+07\n", "1\n"}, {"CAL:CONV:OFFS:FRES? 2e+07\n", "0\n"}},
         {"CAL:CONV:GAIN:FRES? 2e+07\n", "CAL:CONV:OFFS:FRES? 2e+07\n", "*ESR?"}},
        {"function 6", query(0, 6, 1.0), {}, {}, VI_ERROR_PARAMETER3},
        {"function -1", query(0, -1, 1.0), {}, {}, VI_ERROR_PARAMETER3},
        {"AC current on 2 A", query(0, 4, 2.0), {}, {}, VI_ERROR_PARAMETER4},
        {"current 2", query(2, 0, 100.0), {}, {}, VI_ERROR_PARAMETER2},
        {"the constants in use ignore function and range",
         query(1, 99, -5.0),
         {{"CAL:CONV:GAIN?\n", "0.9998\n"}, {"CAL:CONV:OFFS?\n", "1e-5\n"}},
         {"CAL:CONV:GAIN?\n", "CAL:CONV:OFFS?\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
    // These are the values of the last row, the last one to write the outputs. A successful row
    // added after it would change what has to be expected here.
    EXPECT_DOUBLE_EQ(gain, 0.9998);
    EXPECT_DOUBLE_EQ(offset, 1e-5);
}

TEST_F(Calibration, AGainStaysWhenTheOffsetQueryFails) {
    replies = {{"CAL:CONV:GAIN?\n", "1.5\n"}};
    // The first read fetches the gain and the second the offset, so the timeout falls between the
    // two outputs. The offset reply is still scripted, and a 2 in `offset` would show that it had
    // been stored despite the failure.
    device->timeoutAtRead(2);
    replies["CAL:CONV:OFFS?\n"] = "2\n";
    ViReal64 gain = 0;
    ViReal64 offset = -7;
    EXPECT_EQ(kprx4160_calGainOffset_Q(vi, 1, 0, 0, &gain, &offset), VI_ERROR_TMO);
    EXPECT_DOUBLE_EQ(gain, 1.5);
    // An output whose own query failed keeps the caller's value, while the gain read before it is
    // already delivered.
    EXPECT_DOUBLE_EQ(offset, -7);
}

// A block is "#", the number of length digits, the length and then the raw characters. Nine
// characters give "#19" and ten give "#210", since the length itself now has two digits. Because
// the length is stated, a semicolon or a quote inside a code needs no escaping. A code is demanded
// only when unsecuring (0), so an empty one passes with 1. With the switch at 2 and an empty code,
// parameter 3 is reported, not 2.
TEST_F(Calibration, SecurityCodesTravelAsDefiniteLengthBlocks) {
    const Exchange exchanges[] = {
        {"nine characters take one length digit",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "ABCDEFGHI", 0); },
         {},
         {"CAL:SEC:STAT 0, #19ABCDEFGHI", "*ESR?"}},
        {"ten characters take two",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "ABCDEFGHIJ", 0); },
         {},
         {"CAL:SEC:STAT 0, #210ABCDEFGHIJ", "*ESR?"}},
        {"a code may hold any character",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "a;b\"c", 0); },
         {},
         {"CAL:SEC:STAT 0, #15a;b\"c", "*ESR?"}},
        {"an empty code",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "", 0); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"thirteen characters",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "ABCDEFGHIJKLM", 0); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"securing needs no code",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "", 1); },
         {},
         {"CAL:SEC:STAT 1", "*ESR?"}},
        {"secure is checked before the code",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "", 2); },
         {},
         {},
         VI_ERROR_PARAMETER3},
        {"a wrong code shows in the event status",
         [](ViSession s) { return kprx4160_enableDisableSecState(s, "WRONG", 0); },
         {{"*ESR?", "+16\n"}},
         {"CAL:SEC:STAT 0, #15WRONG", "*ESR?"},
         kprx4160_INSTRUMENT_ERROR},
    };
    RUN_EXCHANGES(exchanges);
}

// The security state is asked first. As the reply is 0, the code is checked but never sent, and
// the store follows directly. The count is queried after the store, so it includes that store.
TEST_F(Calibration, StoreOnAnUnsecuredInstrument) {
    replies = {{"CAL:SEC:STAT?", "0\n"}, {"CAL:NUMB?", "+42\n"}};
    ViInt32 count = 0;
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "TQ8053", &count), VI_SUCCESS);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(written(),
              (Messages{"CAL:SEC:STAT?", "*ESR?", "CAL:STOR", "*ESR?", "CAL:NUMB?", "*ESR?"}));
}

// A state of 1 puts the store between an unsecure with the given code and a secure without one.
// The count is read before securing again, and each of the five steps has its own event status
// check.
TEST_F(Calibration, StoreOnASecuredInstrumentUnsecuresAndSecuresAgain) {
    replies = {{"CAL:SEC:STAT?", "1\n"}, {"CAL:NUMB?", "+43\n"}};
    ViInt32 count = 0;
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "TQ8053", &count), VI_SUCCESS);
    EXPECT_EQ(count, 43);
    EXPECT_EQ(written(),
              (Messages{"CAL:SEC:STAT?", "*ESR?", "CAL:SEC:STAT 0, #16TQ8053", "*ESR?", "CAL:STOR",
                        "*ESR?", "CAL:NUMB?", "*ESR?", "CAL:SEC:STAT 1", "*ESR?"}));
}

TEST_F(Calibration, AFailedStoreSecuresAgainAndReturnsTheFirstFailure) {
    int checks = 0;
    device->setReplyFunction([&](const std::string& message) -> std::optional<std::string> {
        if (message == "CAL:SEC:STAT?") return "1\n";
        // The checks run in the order state query, unsecure, store, secure. The third therefore
        // belongs to "CAL:STOR", and the fourth answers +0 so that securing again succeeds.
        if (message == "*ESR?") return ++checks == 3 ? "+16\n" : "+0\n";  // the store's check fails
        return std::nullopt;
    });
    ViInt32 count = -1;
    // The later success of securing must not hide the store's error. The count query is skipped
    // after the failure, which is why `count` keeps its -1.
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "TQ8053", &count), kprx4160_INSTRUMENT_ERROR);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(written(), (Messages{"CAL:SEC:STAT?", "*ESR?", "CAL:SEC:STAT 0, #16TQ8053", "*ESR?",
                                   "CAL:STOR", "*ESR?", "CAL:SEC:STAT 1", "*ESR?"}));
}

TEST_F(Calibration, AWrongCodeStoresNothing) {
    device->setReplyFunction([&](const std::string& message) -> std::optional<std::string> {
        if (message == "CAL:SEC:STAT?") return "1\n";
        // The message being answered is already in the list. The first check sees a size of 2 and
        // the second, right after the unsecure command, a size of 4, so only the unsecure step
        // fails.
        if (message == "*ESR?") return written().size() == 4 ? "+16\n" : "+0\n";
        return std::nullopt;
    });
    ViInt32 count = -1;
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "WRONG", &count), kprx4160_INSTRUMENT_ERROR);
    // The sequence ends at the refused code: there is no store and no securing, as the instrument
    // was never unsecured.
    EXPECT_EQ(written(), (Messages{"CAL:SEC:STAT?", "*ESR?", "CAL:SEC:STAT 0, #15WRONG", "*ESR?"}));
}

TEST_F(Calibration, StoreChecksItsArgumentsFirst) {
    ViInt32 count = 0;
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "", &count), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "ABCDEFGHIJKLM", &count), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "TQ8053", nullptr), VI_ERROR_PARAMETER3);
    // Even the state query must wait until the arguments have passed, so a bad call leaves no
    // trace on the instrument.
    EXPECT_TRUE(written().empty());
}

// The new code and "STAT ON" travel in one message, so setting the code and securing are a single
// step with one check. On an unsecured instrument the current code is still validated but not
// sent. With both codes empty the current one is reported first, as parameter 2.
TEST_F(Calibration, ChangingTheCodeUnsecuresWhenSecuredAndLeavesItSecured) {
    const Exchange exchanges[] = {
        {"secured",
         [](ViSession s) { return kprx4160_changeSecurityCode(s, "TQ8053", "NEWCODE123"); },
         {{"CAL:SEC:STAT?", "1\n"}},
         {"CAL:SEC:STAT?", "*ESR?", "CAL:SEC:STAT 0, #16TQ8053", "*ESR?",
          "CAL:SEC:CODE #210NEWCODE123;STAT ON", "*ESR?"}},
        {"unsecured",
         [](ViSession s) { return kprx4160_changeSecurityCode(s, "TQ8053", "X"); },
         {{"CAL:SEC:STAT?", "0\n"}},
         {"CAL:SEC:STAT?", "*ESR?", "CAL:SEC:CODE #11X;STAT ON", "*ESR?"}},
        {"current code first",
         [](ViSession s) { return kprx4160_changeSecurityCode(s, "", ""); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"new code too long",
         [](ViSession s) { return kprx4160_changeSecurityCode(s, "A", "ABCDEFGHIJKLM"); },
         {},
         {},
         VI_ERROR_PARAMETER3},
    };
    RUN_EXCHANGES(exchanges);
}

}  // namespace
}  // namespace driver_test
