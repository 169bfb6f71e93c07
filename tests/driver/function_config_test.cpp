// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <string>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

using FunctionConfiguration = ScriptedInstrument;

// Checks the text that function, configuration, measurement and input-channel calls exchange with
// a scripted instrument. Several tests list Exchange rows (a call, the replies to script, the
// messages expected and the status) and hand them to RUN_EXCHANGES; the others script their
// replies and check the results themselves. funcQuery builds one such row for FUNC?: its lambda
// starts the output at -9, which a refused reply must leave there. An accepted reply is followed
// by an *ESR? check, a refused one is not.
Exchange funcQuery(const char* name, const char* reply, ViStatus status, ViInt16 expected) {
    return {name,
            [expected](ViSession s) {
                ViInt16 function = -9;
                const ViStatus result = kprx4160_func_Q(s, &function);
                EXPECT_EQ(function, expected);
                return result;
            },
            {{"FUNC?\n", reply}},
            status == VI_SUCCESS ? Messages{"FUNC?\n", "*ESR?"} : Messages{"FUNC?\n"},
            status};
}

// Indexes run from 0 to 5: FRES, RES, VOLT:AC, VOLT:DC, CURR:AC, CURR:DC. One outside that range
// is refused before a message is sent. The reply need not repeat the name that was set: a bare
// VOLT decodes to 3, although 3 is sent as VOLT:DC.
TEST_F(FunctionConfiguration, FunctionIsSetByNameAndDecodedFromItsQuotedReply) {
    const Exchange exchanges[] = {
        {"DC voltage",
         [](ViSession s) { return kprx4160_func(s, 3); },
         {},
         {"FUNC:VOLT:DC\n", "*ESR?"}},
        {"four-wire resistance",
         [](ViSession s) { return kprx4160_func(s, 0); },
         {},
         {"FUNC:FRES\n", "*ESR?"}},
        {"function 6",
         [](ViSession s) { return kprx4160_func(s, 6); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"function -1",
         [](ViSession s) { return kprx4160_func(s, -1); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        funcQuery("bare VOLT is DC voltage", "\"VOLT\"\n", VI_SUCCESS, 3),
        funcQuery("bare CURR is DC current", "\"CURR\"\n", VI_SUCCESS, 5),
        funcQuery("AC current", "\"CURR:AC\"\n", VI_SUCCESS, 4),
        funcQuery("resistance", "\"RES\"\n", VI_SUCCESS, 1),
        funcQuery("unknown name", "\"TEMP\"\n", kprx4160_NOT_IN_LIST_ERROR, -9),
        funcQuery("a reply of two characters", "\"\n", kprx4160_NOT_IN_LIST_ERROR, -9),
        funcQuery("a reply of one character", "\n", kprx4160_NOT_IN_LIST_ERROR, -9),
    };
    RUN_EXCHANGES(exchanges);
}

TEST_F(FunctionConfiguration, ConfigureAndMeasureSendTheirHeaders) {
    ViReal64 reading = 0;
    // f is captured by value because the returned lambda outlives this call's parameter; reading
    // is captured by reference, as it outlives the table.
    auto measure = [&reading](ViStatus (*f)(ViSession, ViPReal64)) {
        return [&reading, f](ViSession s) { return f(s, &reading); };
    };
    // Calls by index spell the DC functions out (CONF:CURR:DC for 5), while the named calls send
    // the bare header (CONF:CURR). Both are followed by the *ESR? check, and an index of 6 or -1
    // sends nothing.
    const Exchange exchanges[] = {
        {"configure by index",
         [](ViSession s) { return kprx4160_configure(s, 5); },
         {},
         {"CONF:CURR:DC\n", "*ESR?"}},
        {"configure 6",
         [](ViSession s) { return kprx4160_configure(s, 6); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"measure by index",
         [&reading](ViSession s) { return kprx4160_measure_Q(s, 0, &reading); },
         {{"MEAS:FRES?\n", "+1.000123E+03\n"}},
         {"MEAS:FRES?\n", "*ESR?"}},
        {"measure AC current",
         [&reading](ViSession s) { return kprx4160_measure_Q(s, 4, &reading); },
         {{"MEAS:CURR:AC?\n", "1\n"}},
         {"MEAS:CURR:AC?\n", "*ESR?"}},
        {"measure -1",
         [&reading](ViSession s) { return kprx4160_measure_Q(s, -1, &reading); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"conf FRES", kprx4160_confFres, {}, {"CONF:FRES\n", "*ESR?"}},
        {"conf RES", kprx4160_confRes, {}, {"CONF:RES\n", "*ESR?"}},
        {"conf VOLT:AC", kprx4160_confVoltAc, {}, {"CONF:VOLT:AC\n", "*ESR?"}},
        {"conf bare VOLT", kprx4160_confVoltDc, {}, {"CONF:VOLT\n", "*ESR?"}},
        {"conf CURR:AC", kprx4160_confCurrAc, {}, {"CONF:CURR:AC\n", "*ESR?"}},
        {"conf bare CURR", kprx4160_confCurrDc, {}, {"CONF:CURR\n", "*ESR?"}},
        {"meas FRES",
         measure(kprx4160_measFres_Q),
         {{"MEAS:FRES?\n", "1\n"}},
         {"MEAS:FRES?\n", "*ESR?"}},
        {"meas RES",
         measure(kprx4160_measRes_Q),
         {{"MEAS:RES?\n", "1\n"}},
         {"MEAS:RES?\n", "*ESR?"}},
        {"meas VOLT:AC",
         measure(kprx4160_measVoltAc_Q),
         {{"MEAS:VOLT:AC?\n", "1\n"}},
         {"MEAS:VOLT:AC?\n", "*ESR?"}},
        {"meas bare VOLT",
         measure(kprx4160_measVoltDc_Q),
         {{"MEAS:VOLT?\n", "1\n"}},
         {"MEAS:VOLT?\n", "*ESR?"}},
        {"meas CURR:AC",
         measure(kprx4160_measCurrAc_Q),
         {{"MEAS:CURR:AC?\n", "1\n"}},
         {"MEAS:CURR:AC?\n", "*ESR?"}},
        {"meas bare CURR",
         measure(kprx4160_measCurrDc_Q),
         {{"MEAS:CURR?\n", "1\n"}},
         {"MEAS:CURR?\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
}

TEST_F(FunctionConfiguration, AMeasurementStaysStoredWhenTheCheckFails) {
    // The non-zero event status turns the result into an instrument error after the reply has been
    // read, so the caller gets both the error and the 2.5.
    replies = {{"MEAS:VOLT:DC?\n", "+2.5E+00\n"}, {"*ESR?", "+16\n"}};
    ViReal64 reading = 0;
    EXPECT_EQ(kprx4160_measure_Q(vi, 3, &reading), kprx4160_INSTRUMENT_ERROR);
    EXPECT_DOUBLE_EQ(reading, 2.5);
}

TEST_F(FunctionConfiguration, AnEmptyMeasurementReplyIsAnInvalidResponseAndStoresNothing) {
    replies = {{"MEAS:VOLT?\n", "\n"}};
    // Starts away from zero, so that an empty reply parsed as 0 would show as a change.
    ViReal64 reading = 7;
    EXPECT_EQ(kprx4160_measVoltDc_Q(vi, &reading), VI_ERROR_INV_RESPONSE);
    EXPECT_DOUBLE_EQ(reading, 7.0);
}

// One CONF? reply with the auto-range query it must lead to and the values it must decode to.
// autoQuery serves twice: as the key of the second scripted reply and as the second message
// expected.
struct ConfReply {
    const char* name;
    const char* reply;
    const char* autoQuery;
    ViInt16 function;
    ViReal64 range;
    ViReal64 resolution;
};

TEST_F(FunctionConfiguration, ConfigurationQueryDecodesTheReplyAndAsksTheQuantitysAutoRange) {
    const ConfReply cases[] = {
        {"bare CURR is DC current", "\"CURR +1.000000E-01,+1.000000E-07\"\n", "CURR:RANG:AUTO?\n",
         5, 0.1, 1e-7},
        {"four-wire resistance asks the resistance auto range",
         "\"FRES +2.000000E+04,+1.000000E-02\"\n", "RES:RANG:AUTO?\n", 0, 2e4, 1e-2},
        {"bare VOLT is DC voltage", "\"VOLT +1.000000E+01, +1.000000E-05\"\n", "VOLT:RANG:AUTO?\n",
         3, 10.0, 1e-5},
        {"AC voltage", "\"VOLT:AC +3.000000E+02,+1.000000E-03\"\n", "VOLT:RANG:AUTO?\n", 2, 300.0,
         1e-3},
    };
    for (const ConfReply& c : cases) {
        SCOPED_TRACE(c.name);
        // The CONF? reply holds the function, range and resolution only, so the auto-range setting
        // takes a second query. That query drops the AC part and uses RES for four-wire resistance
        // too: FRES leads to RES:RANG:AUTO?.
        replies = {{"CONF?\n", c.reply}, {c.autoQuery, "1\n"}};
        // Drops the messages of the row before, since written() is compared as a whole.
        device->clearMessages();
        ViInt16 function = -9;
        // 9 is neither VI_TRUE nor VI_FALSE, so the 1 found below must have been stored.
        ViBoolean autoRange = 9;
        ViReal64 range = 0;
        ViReal64 resolution = 0;
        EXPECT_EQ(kprx4160_conf_Q(vi, &function, &autoRange, &range, &resolution), VI_SUCCESS);
        EXPECT_EQ(function, c.function);
        EXPECT_EQ(autoRange, 1);
        EXPECT_DOUBLE_EQ(range, c.range);
        EXPECT_DOUBLE_EQ(resolution, c.resolution);
        EXPECT_EQ(written(), (Messages{"CONF?\n", c.autoQuery, "*ESR?"}));
    }
}

TEST_F(FunctionConfiguration, ConfigurationQueryRefusesAnUnknownOrOverlongNameAndStaysInStep) {
    // The first name is short but unknown, the second far longer than a real function name. Both
    // must give the same status, change no output and send neither the auto-range query nor *ESR?.
    const char* badReplies[] = {
        "\"TEMP +1.0,+1.0\"\n",
        "\"VOLTAGEVOLTAGEVOLTAGEVOLTAGEVOLTAGEVOLTAGEVOLTAGE +1.0,+1.0\"\n",
    };
    for (const char* reply : badReplies) {
        SCOPED_TRACE(reply);
        // The *IDN? reply has recognisable text of its own, so leftovers of the CONF? reply would
        // show in the exchange that follows.
        replies = {{"CONF?\n", reply}, {"*IDN?\n", "a,b,c,d\n"}};
        device->clearMessages();
        ViInt16 function = -9;
        ViBoolean autoRange = 9;
        ViReal64 range = 5;
        ViReal64 resolution = 5;
        EXPECT_EQ(kprx4160_conf_Q(vi, &function, &autoRange, &range, &resolution),
                  kprx4160_NOT_IN_LIST_ERROR);
        EXPECT_EQ(function, -9);
        EXPECT_EQ(autoRange, 9);
        EXPECT_DOUBLE_EQ(range, 5);
        EXPECT_DOUBLE_EQ(resolution, 5);
        EXPECT_EQ(written(), (Messages{"CONF?\n"}));
        ViChar reply2[kprx4160_READ_BUFF_SIZE];
        EXPECT_EQ(kprx4160_directIO(vi, "*IDN?\n", reply2), VI_SUCCESS);
        EXPECT_STREQ(reply2, "a,b,c,d")
            << "the rest of the refused reply must not be read as the next one";
    }
}

TEST_F(FunctionConfiguration, InputChannelIsSetAndReadByName) {
    // Channel A is 0 and B is 1. The set call sends the letter, the query turns it back into the
    // index, and 2 is refused without a message.
    const Exchange exchanges[] = {
        {"channel B",
         [](ViSession s) { return kprx4160_inputSour(s, 1); },
         {},
         {"INP:SOUR B\n", "*ESR?"}},
        {"channel 2",
         [](ViSession s) { return kprx4160_inputSour(s, 2); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"reply A",
         [](ViSession s) {
             ViInt16 source = -9;
             const ViStatus status = kprx4160_inputSour_Q(s, &source);
             EXPECT_EQ(source, 0);
             return status;
         },
         {{"INP:SOUR?\n", "A\n"}},
         {"INP:SOUR?\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
}

}  // namespace
}  // namespace driver_test
