// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Calibration store and security against the simulated RX4160A, and the proof that no security
// code reaches the SCPI command log or the I/O trace in the clear.
#include <cstdlib>
#include <functional>
#include <string>

#include "log_file.h"
#include "simulated_instrument.h"

namespace driver_test {
namespace {

// Tests storing calibration data and handling its security code on the simulated instrument, then
// checks that codes stay out of the command log and the I/O trace. The fixture tests follow the
// secured state, 1 or 0, through a direct query after the driver calls. The two leak tests reset
// the simulated system and open their own session with logging on, send the codes, close
// everything and only then search the files. Within a test the order of calls matters, as each one
// depends on the code and state left before it.
constexpr const char* kFactoryCode = "TQ8053";

using CalibrationSecurity = SimulatedInstrument;

long long securityState(ViSession vi) {
    // Starting with an empty string gives strtoll terminated text even if the call fails before it
    // stores a reply.
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    EXPECT_EQ(kprx4160_directIO(vi, "CAL:SEC:STAT?", reply), VI_SUCCESS);
    return std::strtoll(reply, nullptr, 10);
}

TEST_F(CalibrationSecurity, StoreLeavesTheSecurityAsItWasAndCounts) {
    ASSERT_EQ(securityState(vi), 1) << "secured from the factory";
    ViInt32 first = 0, second = 0;
    ASSERT_EQ(kprx4160_storeCalibrationData(vi, kFactoryCode, &first), VI_SUCCESS);
    EXPECT_EQ(securityState(vi), 1);
    // The first store began secured and this one begins unsecured, so both starting states are
    // shown to be kept.
    ASSERT_EQ(kprx4160_enableDisableSecState(vi, kFactoryCode, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(kprx4160_storeCalibrationData(vi, kFactoryCode, &second), VI_SUCCESS);
    // Only the step is checked, because the count the instrument starts with is not fixed here.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(securityState(vi), 0);
    ViInt16 count = 0;
    ASSERT_EQ(kprx4160_calNumb_Q(vi, &count), VI_SUCCESS);
    EXPECT_EQ(count, second);
}

TEST_F(CalibrationSecurity, AWrongCodeIsRefusedWithTheInstrumentsOwnText) {
    EXPECT_EQ(kprx4160_enableDisableSecState(vi, "WRONG1", VI_FALSE), kprx4160_INSTRUMENT_ERROR);
    const auto [code, text] = oldestError();
    EXPECT_LT(code, 0);
    // Three characters are two quotes and at least one character of message between them.
    EXPECT_GE(text.size(), 3u);
    EXPECT_EQ(text.front(), '"');
    EXPECT_EQ(securityState(vi), 1);
    ViInt32 count = 0;
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "WRONG1", &count), kprx4160_INSTRUMENT_ERROR);
}

TEST_F(CalibrationSecurity, ChangingTheCodeSecuresWithTheNewCode) {
    ASSERT_EQ(kprx4160_changeSecurityCode(vi, kFactoryCode, "NEWCODE12345"), VI_SUCCESS);
    EXPECT_EQ(securityState(vi), 1);
    // The state alone would not show which code is in force; the old one must be refused and the
    // new one accepted.
    EXPECT_EQ(kprx4160_enableDisableSecState(vi, kFactoryCode, VI_FALSE),
              kprx4160_INSTRUMENT_ERROR);
    // Reads the error left by the refused code before going on.
    oldestError();
    ASSERT_EQ(kprx4160_enableDisableSecState(vi, "NEWCODE12345", VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(securityState(vi), 0);
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    ASSERT_EQ(kprx4160_directIO(vi, "CAL:SEC:CODE?", reply), VI_SUCCESS);
    EXPECT_NE(std::string(reply).find("NEWCODE12345"), std::string::npos);
    // The instrument is unsecured at this point, so the final 1 comes from the change itself. The
    // call also puts the factory code back.
    ASSERT_EQ(kprx4160_changeSecurityCode(vi, "NEWCODE12345", kFactoryCode), VI_SUCCESS);
    EXPECT_EQ(securityState(vi), 1) << "changing an unsecured instrument's code secures it too";
}

TEST_F(CalibrationSecurity, LineFrequencyAndZeroCalibration) {
    // The calibration commands below run with security off.
    ASSERT_EQ(kprx4160_enableDisableSecState(vi, kFactoryCode, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(kprx4160_calLfr(vi, 60), VI_SUCCESS);
    ViInt16 frequency = 0;
    ASSERT_EQ(kprx4160_calLfr_Q(vi, &frequency), VI_SUCCESS);
    EXPECT_EQ(frequency, 60);
    // A zero calibration measures a shorted input.
    controls->setInput(sim::Rx4160Controls::Channel::A, sim::Rx4160Controls::Function::VoltageDc,
                       0.0);
    ASSERT_EQ(kprx4160_calZero(vi, 10.0), VI_SUCCESS);
    // A start value far outside the limit makes the test fail if the query succeeds without
    // storing a result.
    ViReal64 zero = 1e9;
    ASSERT_EQ(kprx4160_calZero_Q(vi, 10.0, &zero), VI_SUCCESS);
    EXPECT_LT(std::abs(zero), 1e-3);
    ViReal64 gain = 0, offset = 0;
    ASSERT_EQ(kprx4160_calGainOffset_Q(vi, 0, kprx4160_FUNC_VOLT_DC, 10.0, &gain, &offset),
              VI_SUCCESS);
    EXPECT_NEAR(gain, 1.0, 0.1);
}

// Every driver operation that carries a security code, with the codes it carries.
TEST(SecurityCodes, NeverReachTheLogOrTheTraceInTheClear) {
    ScratchFile log("secret_log");
    ScratchFile trace("secret_trace");
    ::setenv("RXVISA_TRACE", trace.path().c_str(), 1);
    // The trace variable is already set here, before the session opens.
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    ViSession vi = VI_NULL;
    ASSERT_EQ(kprx4160_init("VXI0::24::INSTR", VI_TRUE, VI_TRUE, &vi), VI_SUCCESS);
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);

    // Holds each code used below; a code added to the calls must be added here too, or nothing
    // searches for it.
    const char* secrets[] = {"TQ8053", "Zq7SecretA1", "Zq7SecretB2"};
    ViInt32 count = 0;
    EXPECT_EQ(kprx4160_enableDisableSecState(vi, "TQ8053", VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(kprx4160_enableDisableSecState(vi, "", VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(kprx4160_storeCalibrationData(vi, "TQ8053", &count), VI_SUCCESS);
    // The changes form a chain: each call must give the code set by the one before, and the last
    // code then unsecures the instrument.
    EXPECT_EQ(kprx4160_changeSecurityCode(vi, "TQ8053", "Zq7SecretA1"), VI_SUCCESS);
    EXPECT_EQ(kprx4160_changeSecurityCode(vi, "Zq7SecretA1", "Zq7SecretB2"), VI_SUCCESS);
    EXPECT_EQ(kprx4160_enableDisableSecState(vi, "Zq7SecretB2", VI_FALSE), VI_SUCCESS);
    ViChar reply[kprx4160_READ_BUFF_SIZE];
    // Here the code travels the other way, in a reply, so masking only what is written would not
    // be enough.
    EXPECT_EQ(kprx4160_directIO(vi, "CAL:SEC:CODE?", reply), VI_SUCCESS);
    kprx4160_close(vi);
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
    ::unsetenv("RXVISA_TRACE");

    const std::string logText = log.contents();
    const std::string traceText = trace.contents();
    // The block header stays readable and the data is masked byte for byte: #16 announces one
    // length digit and 6 bytes, matching TQ8053, and #211 announces two length digits and 11
    // bytes, matching Zq7SecretA1.
    EXPECT_NE(logText.find("CAL:SEC:STAT 0, #16******"), std::string::npos) << logText;
    EXPECT_NE(logText.find("CAL:SEC:CODE #211***********;STAT ON"), std::string::npos) << logText;
    // Without this check an empty trace would pass the search below.
    EXPECT_NE(traceText.find("CAL:SEC:STAT 0, #16"), std::string::npos)
        << "the trace records the commands";
    for (const char* secret : secrets) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(logText.find(secret), std::string::npos);
        EXPECT_EQ(traceText.find(secret), std::string::npos);
    }
}

// Every spelling of a code the instrument accepts, sent as a program would send it directly.
TEST(SecurityCodes, NoSpellingReachesTheLogInTheClear) {
    // The rows run in order on one session, and a row that unsecures needs the code set by an
    // earlier row. After a semicolon a SCPI header continues from the previous path, so SEC:CODE
    // after CAL:LFR is still the calibration code command.
    const struct {
        const char* command;
        // Null for a command that carries no code; such a row only changes the state for the next
        // one.
        const char* code;
    } spellings[] = {
        {"CAL:SEC:STAT OFF,\"TQ8053\"", "TQ8053"},
        {"CAL:SEC:STAT 1", nullptr},
        {"cal:sec:stat 0,'TQ8053'\n", "TQ8053"},
        {"CALibration:SECure:CODE \"Nw1Code\"", "Nw1Code"},
        {"CAL:SEC:STAT ON;STAT OFF,'Nw1Code'", "Nw1Code"},
        {"*CLS;:CAL:SEC:CODE 'Nw2''Cd'", "Nw2'Cd"},
        {"CAL:LFR 60;SEC:CODE #17Nw3Code", "Nw3Code"},
        {"calibration:secure:state on;:CALIBRATION:SECURE:STATE OFF,\t\"Nw3Code\"", "Nw3Code"},
        {"CAL:SEC:CODE \"TQ8053\";STAT ON", "TQ8053"},
    };
    ScratchFile log("secret_spellings");
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    ViSession vi = VI_NULL;
    ASSERT_EQ(kprx4160_init("VXI0::24::INSTR", VI_TRUE, VI_TRUE, &vi), VI_SUCCESS);
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.command);
        ViChar reply[kprx4160_READ_BUFF_SIZE];
        // A spelling the instrument refused would say nothing about the codes it accepts.
        EXPECT_EQ(kprx4160_directIO(vi, s.command, reply), VI_SUCCESS)
            << "the instrument takes this spelling";
    }
    kprx4160_close(vi);
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
    const std::string logText = log.contents();
    // Proves that the commands were logged at all, with the quotes kept and the six characters
    // masked.
    EXPECT_NE(logText.find("CAL:SEC:STAT OFF,\"******\""), std::string::npos) << logText;
    for (const auto& s : spellings) {
        if (s.code == nullptr) continue;
        SCOPED_TRACE(s.command);
        EXPECT_EQ(logText.find(s.code), std::string::npos) << logText;
    }
}

}  // namespace
}  // namespace driver_test
