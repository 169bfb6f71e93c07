// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "driver_api.h"

namespace faults {
namespace {

// A row that calls `function` with the arguments that follow; `c` is the ApiCall.
#define ROW(function, ...)                            \
    ApiRow {                                          \
#function, [](ApiCall& c) -> ViStatus {             \
            (void)c;                                        \
            return function(__VA_ARGS__);                   \
        } \
    }

// Takes the row by value and returns the changed copy, so it can wrap a temporary straight from
// ROW inside the table and nest with the other two helpers. FaultyInstrument's constructor sends
// the text to the simulated instrument itself, not through the driver, so it never counts among
// the call's writes: a fault at write 1 still hits the first write of the function under test.
ApiRow withSetUp(ApiRow row, const char* setUp) {
    // Only the pointer is kept, so the text must outlive the table; string literals and the
    // constants below do. It replaces any earlier set-up instead of adding to it, so a row that
    // needs several commands joins them in one string. No newline belongs at the end, because the
    // constructor of FaultyInstrument appends it.
    row.setUp = setUp;
    return row;
}

// Marks a row for the time limit of calls that do not run on `vi`. Such a call never sees the 500
// ms the test sets on its own session, so the fault test measures it against
// kprx4160_INIT_TIMEOUT_MS instead, doubled for a read time-out as for other rows.
ApiRow opensSessions(ApiRow row) {
    // The flag changes nothing about the call itself. A session is closed after the call only if
    // the row takes its handle from c.openedSession(); kprx4160_scanChassis carries the flag
    // without handing back a session.
    row.opensSessions = true;
    return row;
}

// Makes the fault test add a bus error at each of the kFifoRegisterReads register reads. Traffic
// does not count register reads, so without this mark a row would pass with none of those faults
// tried.
ApiRow readsFifo(ApiRow row) {
    // The row has to ask for exactly the two readings the scripted FIFO holds: one status word,
    // then two data words and a status word per reading, 1 + 2 * 3 = 7 reads. For a fault at read
    // 3 only the first two are queued, and the call must come back with VI_ERROR_BERR.
    row.readsFifo = true;
    return row;
}

// Every output the API hands back, in the sizes its header gives.
#define OUT(type, name) c.out.one<type>(name)
// Like its neighbours, this names `c`, the parameter of the lambda that ROW writes, so it compiles
// only among a ROW's arguments. The buffer is therefore taken from c.out anew at each call, not
// when the table is built.
#define TEXT(size, name) c.out.text(size, name)
// `count` is evaluated at the call, so c.listCapacity has the value the caller left in its
// ApiCall, 16 unless changed. Where the function also takes a capacity, the row states it twice,
// as in LIST(ViReal64, 2, "readings"), 2; the two must agree, or the driver is told of a different
// room than the buffer has.
#define LIST(type, count, name) c.out.array<type>(count, name)

// A measurement has been started and can be fetched; the trigger waits for a software trigger;
// calibration is unsecured.
constexpr const char* kMeasurementStarted = "INIT";
// The source has to be set before INIT, since an immediate source would let the measurement run at
// once and leave no wait for the trigger to end. In SCPI the colon after the semicolon returns to
// the root; without it INIT would be looked up under TRIG.
constexpr const char* kWaitingForTrigger = "TRIG:SOUR BUS;:INIT";
// The code goes as an IEEE 488.2 definite-length block: `#`, then 1 for one digit of length, then
// 6 for six bytes, then the bytes themselves. It repeats kFactorySecurityCode, so the two must
// change together, and the length with them: a code of eight characters would begin with #18.
constexpr const char* kUnsecured = "CAL:SEC:STAT OFF,#16TQ8053";

// Rows do not depend on one another. The fault test gives every call a fresh simulated instrument
// and session, so a row may reset the instrument, close the session or change the security code
// without upsetting the next. What a row does need is to succeed on a sound instrument with its
// set-up alone, because the test first demands VI_SUCCESS and derives the faults to try from that
// run's traffic.
std::vector<ApiRow> makeRows() {
    // Nothing is called here: each ROW stores a lambda as a plain function pointer. That
    // conversion allows no captures, so arguments can use only constants and `c`; whatever varies
    // between runs, such as c.timeoutMs, has to travel in ApiCall. The last rows set SAMP:COUN 3
    // but offer room for 2 readings, so that the instrument has more to give than the list can
    // take and an overrun would show in the guarded buffer.
    std::vector<ApiRow> rows = {
        // Status and messages; the command log.
        ROW(kprx4160_error_message, c.vi, VI_ERROR_TMO,
            TEXT(kprx4160_MESSAGE_BUFF_SIZE, "message")),
        ROW(kprx4160_error_query, c.vi, OUT(ViInt32, "errorCode"),
            TEXT(kprx4160_MESSAGE_BUFF_SIZE, "errorMessage")),
        ROW(kprx4160_enableDisableSCPILog, 1, nullptr),

        // Sessions and discovery.
        opensSessions(ROW(kprx4160_init, kInstrumentResource, VI_TRUE, VI_TRUE, c.openedSession())),
        ROW(kprx4160_close, c.vi),
        opensSessions(ROW(kprx4160_autoConnectToFirst, c.openedSession())),
        opensSessions(ROW(kprx4160_scanChassis,
                          LIST(ViInt16, kprx4160_SCAN_MAX_ENTRIES, "logicalAddress"),
                          LIST(ViInt16, kprx4160_SCAN_MAX_ENTRIES, "slot"),
                          LIST(ViInt16, kprx4160_SCAN_MAX_ENTRIES, "interfaceNumber"),
                          OUT(ViInt16, "numFound"), OUT(ViInt16, "gpibVxi"))),

        // System and status registers.
        ROW(kprx4160_reset, c.vi),
        ROW(kprx4160_wai, c.vi),
        withSetUp(ROW(kprx4160_trg, c.vi), kWaitingForTrigger),
        ROW(kprx4160_setOperComplete, c.vi),
        ROW(kprx4160_clearStatusReg, c.vi),
        ROW(kprx4160_dcl, c.vi),
        ROW(kprx4160_self_test, c.vi, OUT(ViInt16, "testResult"),
            TEXT(kprx4160_MESSAGE_BUFF_SIZE, "testMessage")),
        ROW(kprx4160_revision_query, c.vi, TEXT(kprx4160_REVISION_BUFF_SIZE, "driverRev"),
            TEXT(kprx4160_REVISION_BUFF_SIZE, "instrRev")),
        ROW(kprx4160_directIO, c.vi, "*IDN?\n", TEXT(kprx4160_READ_BUFF_SIZE, "reply")),
        ROW(kprx4160_readStatusByte_Q, c.vi, OUT(ViInt16, "statusByte")),
        ROW(kprx4160_setStatusMask, c.vi, 32, 16, 8),
        ROW(kprx4160_getOperComplete, c.vi, OUT(ViInt16, "complete")),
        ROW(kprx4160_queryDeviceStatusReg, c.vi, kprx4160_OPERATION_CONDITION,
            OUT(ViInt32, "registerValue")),
        readsFifo(ROW(kprx4160_reg_read, c.vi, LIST(ViReal64, 2, "readings"),
                      LIST(ViInt16, 2, "readingFlags"), OUT(ViInt32, "numReadings"), 2)),

        // Calibration and security.
        withSetUp(ROW(kprx4160_calDef, c.vi), kUnsecured),
        withSetUp(ROW(kprx4160_calReset, c.vi), kUnsecured),
        ROW(kprx4160_calZeroUpdate, c.vi),
        ROW(kprx4160_calLfr, c.vi, 60),
        ROW(kprx4160_calLfr_Q, c.vi, OUT(ViInt16, "lineFrequency")),
        ROW(kprx4160_calNumb_Q, c.vi, OUT(ViInt16, "calCount")),
        ROW(kprx4160_calZero, c.vi, 10.0),
        ROW(kprx4160_calZero_Q, c.vi, 10.0, OUT(ViReal64, "zeroValue")),
        ROW(kprx4160_calGainOffset_Q, c.vi, VI_FALSE, kprx4160_FUNC_VOLT_DC, 10.0,
            OUT(ViReal64, "gain"), OUT(ViReal64, "offset")),
        ROW(kprx4160_storeCalibrationData, c.vi, kFactorySecurityCode, OUT(ViInt32, "calCount")),
        ROW(kprx4160_changeSecurityCode, c.vi, kFactorySecurityCode, "NEWCODE1"),
        ROW(kprx4160_enableDisableSecState, c.vi, kFactorySecurityCode, VI_FALSE),

        // Measurement function and configuration.
        ROW(kprx4160_func, c.vi, kprx4160_FUNC_VOLT_AC),
        ROW(kprx4160_func_Q, c.vi, OUT(ViInt16, "function")),
        ROW(kprx4160_configure, c.vi, kprx4160_FUNC_RES),
        ROW(kprx4160_conf_Q, c.vi, OUT(ViInt16, "function"), OUT(ViBoolean, "autoRange"),
            OUT(ViReal64, "range"), OUT(ViReal64, "resolution")),
        ROW(kprx4160_measure_Q, c.vi, kprx4160_FUNC_VOLT_DC, OUT(ViReal64, "reading")),
        ROW(kprx4160_inputSour, c.vi, kprx4160_INP_SOUR_B),
        ROW(kprx4160_inputSour_Q, c.vi, OUT(ViInt16, "source")),
        ROW(kprx4160_confFres, c.vi),
        ROW(kprx4160_confRes, c.vi),
        ROW(kprx4160_confVoltAc, c.vi),
        ROW(kprx4160_confVoltDc, c.vi),
        ROW(kprx4160_confCurrAc, c.vi),
        ROW(kprx4160_confCurrDc, c.vi),
        ROW(kprx4160_measFres_Q, c.vi, OUT(ViReal64, "reading")),
        ROW(kprx4160_measRes_Q, c.vi, OUT(ViReal64, "reading")),
        ROW(kprx4160_measVoltAc_Q, c.vi, OUT(ViReal64, "reading")),
        ROW(kprx4160_measVoltDc_Q, c.vi, OUT(ViReal64, "reading")),
        ROW(kprx4160_measCurrAc_Q, c.vi, OUT(ViReal64, "reading")),
        ROW(kprx4160_measCurrDc_Q, c.vi, OUT(ViReal64, "reading")),

        // Ranges, apertures, NPLC, resolutions, range-change delays.
        ROW(kprx4160_voltDcRang, c.vi, VI_FALSE, 10.0),
        ROW(kprx4160_voltDcRang_Q, c.vi, OUT(ViBoolean, "autoRange"), OUT(ViReal64, "range")),
        ROW(kprx4160_voltAcRang, c.vi, VI_FALSE, 10.0),
        ROW(kprx4160_voltAcRang_Q, c.vi, OUT(ViBoolean, "autoRange"), OUT(ViReal64, "range")),
        ROW(kprx4160_currDcRang, c.vi, VI_FALSE, 0.1),
        ROW(kprx4160_currDcRang_Q, c.vi, OUT(ViBoolean, "autoRange"), OUT(ViReal64, "range")),
        ROW(kprx4160_currAcRang, c.vi, VI_FALSE, 0.1),
        ROW(kprx4160_currAcRang_Q, c.vi, OUT(ViBoolean, "autoRange"), OUT(ViReal64, "range")),
        ROW(kprx4160_resRang, c.vi, VI_FALSE, 1000.0),
        ROW(kprx4160_resRang_Q, c.vi, OUT(ViBoolean, "autoRange"), OUT(ViReal64, "range")),
        ROW(kprx4160_voltDcAper, c.vi, 0.02),
        ROW(kprx4160_voltDcAper_Q, c.vi, OUT(ViReal64, "aperture")),
        ROW(kprx4160_voltAcAper, c.vi, 0.02),
        ROW(kprx4160_voltAcAper_Q, c.vi, OUT(ViReal64, "aperture")),
        ROW(kprx4160_currDcAper, c.vi, 0.02),
        ROW(kprx4160_currDcAper_Q, c.vi, OUT(ViReal64, "aperture")),
        ROW(kprx4160_currAcAper, c.vi, 0.02),
        ROW(kprx4160_currAcAper_Q, c.vi, OUT(ViReal64, "aperture")),
        ROW(kprx4160_resAper, c.vi, 0.02),
        ROW(kprx4160_resAper_Q, c.vi, OUT(ViReal64, "aperture")),
        ROW(kprx4160_voltDcNplc, c.vi, 10.0),
        ROW(kprx4160_voltDcNplc_Q, c.vi, OUT(ViReal64, "nplc")),
        ROW(kprx4160_voltAcNplc, c.vi, 10.0),
        ROW(kprx4160_voltAcNplc_Q, c.vi, OUT(ViReal64, "nplc")),
        ROW(kprx4160_currDcNplc, c.vi, 10.0),
        ROW(kprx4160_currDcNplc_Q, c.vi, OUT(ViReal64, "nplc")),
        ROW(kprx4160_currAcNplc, c.vi, 10.0),
        ROW(kprx4160_currAcNplc_Q, c.vi, OUT(ViReal64, "nplc")),
        ROW(kprx4160_resNplc, c.vi, 10.0),
        ROW(kprx4160_resNplc_Q, c.vi, OUT(ViReal64, "nplc")),
        ROW(kprx4160_voltDcRes, c.vi, 0.01),
        ROW(kprx4160_voltDcRes_Q, c.vi, OUT(ViReal64, "resolution")),
        ROW(kprx4160_voltAcRes, c.vi, 0.01),
        ROW(kprx4160_voltAcRes_Q, c.vi, OUT(ViReal64, "resolution")),
        ROW(kprx4160_currDcRes, c.vi, 0.0001),
        ROW(kprx4160_currDcRes_Q, c.vi, OUT(ViReal64, "resolution")),
        ROW(kprx4160_currAcRes, c.vi, 0.0001),
        ROW(kprx4160_currAcRes_Q, c.vi, OUT(ViReal64, "resolution")),
        ROW(kprx4160_resRes, c.vi, 100.0),
        ROW(kprx4160_resRes_Q, c.vi, OUT(ViReal64, "resolution")),
        ROW(kprx4160_voltDcRangDelAuto, c.vi, VI_TRUE),
        ROW(kprx4160_voltDcRangDelAuto_Q, c.vi, OUT(ViBoolean, "autoDelay")),
        ROW(kprx4160_voltAcRangDelAuto, c.vi, VI_TRUE),
        ROW(kprx4160_voltAcRangDelAuto_Q, c.vi, OUT(ViBoolean, "autoDelay")),
        ROW(kprx4160_currDcRangDelAuto, c.vi, VI_TRUE),
        ROW(kprx4160_currDcRangDelAuto_Q, c.vi, OUT(ViBoolean, "autoDelay")),
        ROW(kprx4160_currAcRangDelAuto, c.vi, VI_TRUE),
        ROW(kprx4160_currAcRangDelAuto_Q, c.vi, OUT(ViBoolean, "autoDelay")),
        ROW(kprx4160_resRangDelAuto, c.vi, VI_TRUE),
        ROW(kprx4160_resRangDelAuto_Q, c.vi, OUT(ViBoolean, "autoDelay")),
        ROW(kprx4160_rangAuto, c.vi, VI_TRUE),
        ROW(kprx4160_rangAuto_Q, c.vi, OUT(ViBoolean, "autoRange")),
        ROW(kprx4160_rangDel, c.vi, VI_FALSE, 0.01),
        ROW(kprx4160_rangDel_Q, c.vi, OUT(ViBoolean, "autoDelay"), OUT(ViReal64, "delay")),
        ROW(kprx4160_bandDet, c.vi, 200.0),
        ROW(kprx4160_bandDet_Q, c.vi, OUT(ViReal64, "bandwidth")),

        // Trigger and sample system.
        ROW(kprx4160_trigger, c.vi, VI_FALSE, 2, VI_FALSE, 0.01, kprx4160_TRIG_SLOP_POS,
            kprx4160_TRIG_SOUR_BUS),
        ROW(kprx4160_trigger_Q, c.vi, OUT(ViBoolean, "buffer"), OUT(ViInt32, "count"),
            OUT(ViBoolean, "autoDelay"), OUT(ViReal64, "delay"), OUT(ViInt16, "slope"),
            OUT(ViInt16, "source")),
        ROW(kprx4160_sample, c.vi, 3, kprx4160_SAMP_SOUR_TIM, 0.5),
        ROW(kprx4160_sample_Q, c.vi, OUT(ViInt32, "count"), OUT(ViInt16, "source"),
            OUT(ViReal64, "sampleTime")),
        ROW(kprx4160_trigBuff, c.vi, VI_TRUE),
        ROW(kprx4160_trigBuff_Q, c.vi, OUT(ViBoolean, "buffer")),
        ROW(kprx4160_trigCoun, c.vi, 4),
        ROW(kprx4160_trigCoun_Q, c.vi, OUT(ViInt32, "count")),
        ROW(kprx4160_trigDel, c.vi, VI_FALSE, 0.25),
        ROW(kprx4160_trigDel_Q, c.vi, OUT(ViBoolean, "autoDelay"), OUT(ViReal64, "delay")),
        ROW(kprx4160_trigSlop, c.vi, kprx4160_TRIG_SLOP_POS),
        ROW(kprx4160_trigSlop_Q, c.vi, OUT(ViInt16, "slope")),
        ROW(kprx4160_trigSour, c.vi, kprx4160_TRIG_SOUR_TTLT3),
        ROW(kprx4160_trigSour_Q, c.vi, OUT(ViInt16, "source")),
        ROW(kprx4160_sampCoun, c.vi, 5),
        ROW(kprx4160_sampCoun_Q, c.vi, OUT(ViInt32, "count")),
        ROW(kprx4160_sampSour, c.vi, kprx4160_SAMP_SOUR_TIM),
        ROW(kprx4160_sampSour_Q, c.vi, OUT(ViInt16, "source")),
        ROW(kprx4160_sampTim, c.vi, 0.125),
        ROW(kprx4160_sampTim_Q, c.vi, OUT(ViReal64, "sampleTime")),
        ROW(kprx4160_outpTtlt_M, c.vi, 3, VI_TRUE),
        ROW(kprx4160_outpTtlt_M_Q, c.vi, 3, OUT(ViBoolean, "state")),
        ROW(kprx4160_outpPol, c.vi, kprx4160_OUTP_POL_POS),
        ROW(kprx4160_outpPol_Q, c.vi, OUT(ViInt16, "polarity")),
        ROW(kprx4160_traceMode, c.vi, kprx4160_TRAC_FEED_REG),
        ROW(kprx4160_traceMode_Q, c.vi, OUT(ViInt16, "mode")),
        ROW(kprx4160_initImm, c.vi),
        withSetUp(ROW(kprx4160_trigImm, c.vi), kWaitingForTrigger),
        ROW(kprx4160_abor, c.vi),

        // Calculate and math.
        ROW(kprx4160_calcLowerLimit, c.vi, VI_FALSE, -1.5),
        ROW(kprx4160_calcLowerLimit_Q, c.vi, OUT(ViReal64, "limit")),
        ROW(kprx4160_calcUpperLimit, c.vi, VI_FALSE, 1.5),
        ROW(kprx4160_calcUpperLimit_Q, c.vi, OUT(ViReal64, "limit")),
        ROW(kprx4160_calcNullOffset, c.vi, VI_FALSE, 0.5),
        ROW(kprx4160_calcNullOffset_Q, c.vi, OUT(ViReal64, "offset")),
        ROW(kprx4160_mathFactor, c.vi, VI_FALSE, 2.0),
        ROW(kprx4160_mathOffset, c.vi, VI_FALSE, -0.25),
        ROW(kprx4160_mathFactorOffset_Q, c.vi, OUT(ViReal64, "factor"), OUT(ViReal64, "offset")),
        ROW(kprx4160_calcLowerLimitTtlt, c.vi, 2),
        withSetUp(ROW(kprx4160_calcLowerLimitTtlt_Q, c.vi, OUT(ViInt16, "line")),
                  "CALC:LIM:LOW:TTLT 2"),
        ROW(kprx4160_calcUpperLimitTtlt, c.vi, kprx4160_CALC_LIMIT_LINE_OFF),
        ROW(kprx4160_calcUpperLimitTtlt_Q, c.vi, OUT(ViInt16, "line")),
        ROW(kprx4160_calcFunc, c.vi, kprx4160_CALC_FUNC_LIM),
        ROW(kprx4160_calcFunc_Q, c.vi, OUT(ViInt16, "calcFunc")),
        ROW(kprx4160_calcState, c.vi, VI_TRUE),
        ROW(kprx4160_calcState_Q, c.vi, OUT(ViBoolean, "state")),
        ROW(kprx4160_math, c.vi, VI_TRUE),
        ROW(kprx4160_math_Q, c.vi, OUT(ViBoolean, "state")),
        withSetUp(ROW(kprx4160_average_Q, c.vi, OUT(ViInt32, "count"), OUT(ViReal64, "average"),
                      OUT(ViReal64, "maximum"), OUT(ViReal64, "minimum")),
                  "CALC:FUNC AVER;STAT ON;:SAMP:COUN 3;:INIT"),

        // Reading retrieval; the lists without a capacity get the room the caller vouches for.
        ROW(kprx4160_read_Q, c.vi, LIST(ViReal64, c.listCapacity, "readings")),
        withSetUp(ROW(kprx4160_fetc_Q, c.vi, LIST(ViReal64, c.listCapacity, "readings"),
                      OUT(ViInt32, "count")),
                  kMeasurementStarted),
        withSetUp(ROW(kprx4160_timedFetch_Q, c.vi, c.timeoutMs,
                      LIST(ViReal64, c.listCapacity, "readings"), OUT(ViInt32, "count")),
                  kMeasurementStarted),
        ROW(kprx4160_formatOverflow, c.vi, kprx4160_FORM_OVER_UNIP),
        ROW(kprx4160_formatOverflow_Q, c.vi, OUT(ViInt16, "mode")),
        withSetUp(
            ROW(kprx4160_readUpTo_Q, c.vi, LIST(ViReal64, 2, "readings"), 2, OUT(ViInt32, "count")),
            "SAMP:COUN 3"),
        withSetUp(
            ROW(kprx4160_fetcUpTo_Q, c.vi, LIST(ViReal64, 2, "readings"), 2, OUT(ViInt32, "count")),
            "SAMP:COUN 3;:INIT"),
        withSetUp(ROW(kprx4160_timedFetchUpTo_Q, c.vi, c.timeoutMs, LIST(ViReal64, 2, "readings"),
                      2, OUT(ViInt32, "count")),
                  "SAMP:COUN 3;:INIT"),
    };
    // The order decides only the order of the tests, as they are named after the function and not
    // by position. Names must stay unique and made of letters, digits and underscores, or
    // GoogleTest rejects them as test names; a second row for one function also fails
    // DriverApiTable.
    return rows;
}

}  // namespace

// Callers share one table that lives until the program ends, so references to its rows stay valid.
// Rows copied out of it stay usable too, since they hold pointers to literals and functions and
// own nothing.
const std::vector<ApiRow>& driverApi() {
    // Built on the first call, which makes it usable from another file's static initialisation,
    // whatever order the files are initialised in. The language runs this initialisation once even
    // if threads race to it, and const keeps one user from altering the rows another sees.
    static const std::vector<ApiRow> rows = makeRows();
    return rows;
}

}  // namespace faults
