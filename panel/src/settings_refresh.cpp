// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "settings_refresh.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include <userint.h>
#include <visa.h>

#include "driver_call.h"
#include "error_channel.h"
#include "function_family.h"
#include "text_copy.h"

// Reads an instrument's settings into its record, through named driver calls and through direct
// commands. queryDMM reads the main settings and then runs the calibration, calculation, trigger
// and status refreshes; queryDMMcalLin stands apart from that chain. Within a routine the first
// failing call ends it, so the fields after it keep their earlier values. Direct commands share
// the two buffers here: a reply has to be taken out of dioReply before the next command replaces
// it.
char dioCommand[kDioBufferSize] = "";
char dioReply[kDioBufferSize] = "";

namespace {

// The instrument reports its settings in binary floating point; these are the exact settings it
// can hold, tried in this order. A value read within kNominalTolerance of one of them is that one.
constexpr double kNominalRanges[] = {20000000, 2000000, 200000, 20000, 2000, 200, 20,
                                     300,      100,     10,     1,     0.1,  0.01};
constexpr double kNominalApertures[] = {2.0,        1.666667, 0.2,         0.1666667, 0.02,
                                        0.01666667, 0.002,    0.001666667, 0.0005};
constexpr double kNominalNplcs[] = {100, 10, 1, 0.1, 0.03};
// An absolute distance, the same for a range of 20000000 as for an aperture of 0.0005. The nominal
// values in each table lie much further apart than this, so a reading can match one at most.
constexpr double kNominalTolerance = 2e-10;

constexpr const char* kNominalProblemText = "This should never show, so something is wrong.";

// Replaces `value` by the first nominal value it lies strictly within the tolerance of; a value
// near none of them is kept and reported under `problemTitle`. The distance is compared, not
// the value with nominal +- tolerance: for 20000000 those bounds round to the value itself, and
// the exact value would then qualify for nothing.
void snapToNominal(ViReal64& value, std::span<const double> nominals, const char* problemTitle) {
    for (double nominal : nominals) {
        // An aperture read as 0.0200000001 is 1e-10 away from 0.02 and becomes exactly 0.02.
        if (std::fabs(value - nominal) < kNominalTolerance) {
            value = nominal;
            return;
        }
    }
    // Not treated as a failure: the value stays as read and queryDMM goes on with its next step.
    MessagePopup(problemTitle, kNominalProblemText);
}

ViInt32 clampToInt32(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // values outside the range. With the bounds handled first, 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<ViInt32>(value);
}

// Limits instead of wrapping: 40000 becomes 32767.
ViInt16 clampToInt16(ViInt32 value) {
    if (value < INT16_MIN) return INT16_MIN;
    if (value > INT16_MAX) return INT16_MAX;
    return static_cast<ViInt16>(value);
}

// Manufacturing tests whose replies the calibration refresh reads, by the conversion they need.
constexpr int kCalIntegerTests[] = {4, 5, 6, 7, 8};
// Replies to these are read as reals and cut to whole numbers, while the other lists are read as
// integers. The numbers are also the slots of mfgTest the results go to.
constexpr int kCalRealTests[] = {30, 31};
constexpr int kCalLateIntegerTests[] = {33, 34, 35};
constexpr int kCalLinIntegerTests[] = {22, 23, 32};
constexpr int kMfgFlagTest = 20;
constexpr ViInt32 kMfgFlagSetReply = 251;

// Ties the text reported for a failing query to the register asked for and the record field that
// takes the answer. A row added to the table below is queried without any change to the loop in
// queryDMMstatRegs.
struct StatusRegisterField {
    const char* name;
    ViInt16 selector;
    ViInt32 UutRecord::*field;
};

constexpr StatusRegisterField kStatusRegisterFields[] = {
    {"kprx4160_queryDeviceStatusReg kprx4160_STATUS_BYTE", kprx4160_STATUS_BYTE,
     &UutRecord::regStatusByte},
    {"kprx4160_queryDeviceStatusReg kprx4160_EVENT_REG", kprx4160_EVENT_REG, &UutRecord::regEvent},
    {"kprx4160_queryDeviceStatusReg kprx4160_SERVICE_REQUEST_ENABLE",
     kprx4160_SERVICE_REQUEST_ENABLE, &UutRecord::regSrEnable},
    {"kprx4160_queryDeviceStatusReg kprx4160_EVENT_STATUS_ENABLE", kprx4160_EVENT_STATUS_ENABLE,
     &UutRecord::regEsEnable},
    {"kprx4160_queryDeviceStatusReg kprx4160_OPERATION_ENABLE", kprx4160_OPERATION_ENABLE,
     &UutRecord::regOperEnable},
    {"kprx4160_queryDeviceStatusReg kprx4160_OPERATION_CONDITION", kprx4160_OPERATION_CONDITION,
     &UutRecord::regOperCondition},
    {"kprx4160_queryDeviceStatusReg kprx4160_QUESTIONABLE_CONDITION",
     kprx4160_QUESTIONABLE_CONDITION, &UutRecord::regQuesCondition},
};

// The five queries of the present measurement function; false when one failed.
bool queryFunctionFamily(UutRecord& uut) {
    const FunctionFamily* family = functionFamily(uut.function);
    // A function without a family has nothing to ask here; it counts as success, and aperture and
    // NPLC keep what the record had.
    if (family == nullptr) return true;
    const ViSession vi = uut.instrHndl;
    // The chain stops at the first failing query, so one failure gives one report and the later
    // fields stay untouched.
    return !(namedCallFailed(family->apertureQuery, vi, &uut.aperture) ||
             namedCallFailed(family->nplcQuery, vi, &uut.nplc) ||
             namedCallFailed(family->rangeQuery, vi, asBoolean(uut.autoRange), &uut.range) ||
             namedCallFailed(family->rangeDelayAutoQuery, vi, asBoolean(uut.rangeDelayAuto)) ||
             namedCallFailed(family->resolutionQuery, vi, &uut.resolution));
}

bool readAttributes(UutRecord& uut) {
    // viGetAttribute is called directly, not through namedCallFailed, so the name for an error
    // report is set by hand first.
    setDriverFunctionCalled("viGetAttribute VI_ATTR_RSRC_NAME");
    // Read into a local buffer, so a failed call leaves the record's resource name as it was.
    ViChar name[kRsrcNameSize] = "";
    if (callFailed(uut.instrHndl, viGetAttribute(uut.instrHndl, VI_ATTR_RSRC_NAME, name)))
        return false;
    copyText(uut.rsrcName, name);

    setDriverFunctionCalled("viGetAttribute VI_ATTR_SLOT");
    // The status is kept for a look before callFailed sees it, because an unsupported slot
    // attribute is an expected answer and must not be reported as an error.
    const ViStatus status = viGetAttribute(uut.instrHndl, VI_ATTR_SLOT, &uut.slot);
    // An instrument on the network has no mainframe slot its session could tell.
    if (status == VI_ERROR_NSUP_ATTR) {
        uut.slot = VI_UNKNOWN_SLOT;
        return true;
    }
    return !callFailed(uut.instrHndl, status);
}

}  // namespace

// Reading stops at the first character that is no digit, so "5\n" gives 5 and a reply without a
// number gives 0. "1.9E+1" would give 1, which is why real replies go through
// replyAsTruncatedReal.
ViInt32 replyAsInteger(const char* reply) {
    return clampToInt32(static_cast<double>(std::strtoll(reply, nullptr, 10)));
}

// Takes the exponent into account and cuts towards zero: "1.9E+1" gives 19 and "-2.7" gives -2.
ViInt32 replyAsTruncatedReal(const char* reply) {
    return clampToInt32(std::trunc(std::strtod(reply, nullptr)));
}

bool directCommandFailed(const UutRecord& uut, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Formatted into the shared buffer, which then serves both the error report and the driver
    // call. A command longer than the buffer is cut to fit.
    std::vsnprintf(dioCommand, sizeof dioCommand, format, arguments);
    va_end(arguments);
    nameDirectCommand(dioCommand);

    // The driver fills a reply buffer of its own full size; dioReply keeps what fits.
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    const bool failed =
        callFailed(uut.instrHndl, kprx4160_directIO(uut.instrHndl, dioCommand, reply));
    // Copied after a failure too, so dioReply does not go on holding the answer to an earlier
    // command.
    copyText(dioReply, reply);
    return failed;
}

void queryDMM(UutRecord* uut) {
    setFunctionOrigin("queryDMM");
    UutRecord& r = *uut;
    const ViSession vi = r.instrHndl;

    if (!readAttributes(r)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_revision_query), vi, r.driverRev, r.instrRev))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_sample_Q), vi, &r.sampleCount, &r.sampleSource,
                        &r.sampleTimer))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_conf_Q), vi, &r.function, asBoolean(r.autoRange),
                        &r.range, &r.resolution))
        return;
    // The function has to be known before the family queries, since it selects which driver calls
    // they use.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_func_Q), vi, &r.function)) return;
    if (!queryFunctionFamily(r)) return;

    // Done after the last range query and before the calibration refresh, which passes the range
    // back to the driver and so passes the exact nominal value.
    snapToNominal(r.range, kNominalRanges, "Range query problem");
    snapToNominal(r.aperture, kNominalApertures, "Aperture query problem");
    snapToNominal(r.nplc, kNominalNplcs, "NPLC query problem");

    if (namedCallFailed(RX_NAMED_CALL(kprx4160_rangAuto_Q), vi, asBoolean(r.autoRange))) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_rangDel_Q), vi, asBoolean(r.rangeDelayAuto),
                        &r.rangeDelay))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_bandDet_Q), vi, &r.bandDet)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_formatOverflow_Q), vi, &r.formatOverflow)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_inputSour_Q), vi, &r.inputSource)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_math_Q), vi, asBoolean(r.mathState))) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_mathFactorOffset_Q), vi, &r.mathFactor,
                        &r.mathOffset))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_sampCoun_Q), vi, &r.sampleCount)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_sampSour_Q), vi, &r.sampleSource)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_sampTim_Q), vi, &r.sampleTimer)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_traceMode_Q), vi, &r.traceFeed)) return;

    // Each of these reports its own failure; one failing does not keep the next from running,
    // unless the connection is gone: that is told once, not again by every routine after it.
    using Refresh = void (*)(UutRecord*);
    // The calibration refresh relies on the function and range read above.
    for (Refresh refresh : {queryDMMcal, queryDMMcalc, queryDMMtrig, queryDMMstatRegs}) {
        refresh(uut);
        if (status == VI_ERROR_CONN_LOST) return;
    }
}

void queryDMMcal(UutRecord* uut) {
    setFunctionOrigin("queryDMMcal");
    UutRecord& r = *uut;
    const ViSession vi = r.instrHndl;

    if (directCommandFailed(r, "CAL:SEC:STAT?")) return;
    // Converted at once, because the security code query below writes its own reply over this one.
    // The record field has 16 bits, hence the clamp.
    r.calSecState = clampToInt16(replyAsInteger(dioReply));
    // The instrument tells its security code only while calibration is unsecured.
    if (r.calSecState == 0) {
        if (directCommandFailed(r, "CAL:SEC:CODE?")) return;
        copyText(r.secCode, dioReply);
    }
    // Gain and offset belong to a function and a range, so the pair read here is the one for the
    // present settings.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calGainOffset_Q), vi, ViBoolean{0}, r.function,
                        r.range, &r.calGain, &r.calOffset))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calNumb_Q), vi, &r.calNumber)) return;
    // The function test comes first, so the zero query is sent for DC volts alone; for other
    // functions calZeroValue keeps its earlier value.
    if (r.function == kprx4160_FUNC_VOLT_DC &&
        namedCallFailed(RX_NAMED_CALL(kprx4160_calZero_Q), vi, r.range, &r.calZeroValue))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calLfr_Q), vi, &r.calLfr)) return;

    for (int test : kCalIntegerTests) {
        if (directCommandFailed(r, "MFGTEST? %d", test)) return;
        // The test number is the index: the reply to test 4 goes to mfgTest[4]. A number added to
        // one of the lists must therefore fit in the array.
        r.mfgTest[test] = replyAsInteger(dioReply);
    }
    for (int test : kCalRealTests) {
        if (directCommandFailed(r, "MFGTEST? %d", test)) return;
        r.mfgTest[test] = replyAsTruncatedReal(dioReply);
    }
    for (int test : kCalLateIntegerTests) {
        if (directCommandFailed(r, "MFGTEST? %d", test)) return;
        r.mfgTest[test] = replyAsInteger(dioReply);
    }
}

void queryDMMcalLin(UutRecord* uut) {
    setFunctionOrigin("queryDMMcalLin");
    UutRecord& r = *uut;

    if (directCommandFailed(r, "MFGTEST? %d", kMfgFlagTest)) return;
    // Stored as a flag and not as the reply itself: 251 gives 1 and any other number gives 0.
    r.mfgTest[kMfgFlagTest] = replyAsInteger(dioReply) == kMfgFlagSetReply ? 1 : 0;
    for (int test : kCalLinIntegerTests) {
        if (directCommandFailed(r, "MFGTEST? %d", test)) return;
        r.mfgTest[test] = replyAsInteger(dioReply);
    }
    // Three commands go out for each index, one per table. A failure part of the way leaves new
    // entries before that index and old ones after it.
    for (ViInt16 i = 0; i < kMfgTableEntries; ++i) {
        if (directCommandFailed(r, "MFGTEST? 10 %d", i)) return;
        r.mfgTest10[i] = replyAsTruncatedReal(dioReply);
        if (directCommandFailed(r, "MFGTEST? 11 %d", i)) return;
        r.mfgTest11[i] = replyAsTruncatedReal(dioReply);
        if (directCommandFailed(r, "MFGTEST? 12 %d", i)) return;
        r.mfgTest12[i] = replyAsTruncatedReal(dioReply);
    }
}

void queryDMMcalc(UutRecord* uut) {
    UutRecord& r = *uut;
    const ViSession vi = r.instrHndl;

    // The calculation function read here, together with the limits and the state below, decides
    // whether the reading views draw limits and mark failed readings.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcFunc_Q), vi, &r.calcFunc)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcLowerLimit_Q), vi, &r.calcLowerLimit)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcLowerLimitTtlt_Q), vi, &r.calcLowerLimitTtlt))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcUpperLimit_Q), vi, &r.calcUpperLimit)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcUpperLimitTtlt_Q), vi, &r.calcUpperLimitTtlt))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcNullOffset_Q), vi, &r.calcNullOffset)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calcState_Q), vi, asBoolean(r.calcState))) return;
    // Asked by direct command, so the answer arrives as text and is narrowed to the 16-bit field.
    if (directCommandFailed(r, "CALC:NOR?")) return;
    r.calcNoRead = clampToInt16(replyAsInteger(dioReply));
}

void queryDMMtrig(UutRecord* uut) {
    setFunctionOrigin("queryDMMtrig");
    UutRecord& r = *uut;
    const ViSession vi = r.instrHndl;

    // Fills all the trigger fields in one call. The single queries further down read the same
    // fields again, and the value read last is the one that stays.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigger_Q), vi, &r.trigBuffer, &r.trigCount,
                        &r.trigDelayAuto, &r.trigDelay, &r.trigSlope, &r.trigSource))
        return;
    for (ViInt16 line = 0; line < kTtlLines; ++line) {
        if (namedCallFailed(RX_NAMED_CALL(kprx4160_outpTtlt_M_Q), vi, line,
                            asBoolean(r.ttltOutput[line])))
            return;
    }
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_outpPol_Q), vi, &r.outpPolarity)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigBuff_Q), vi, &r.trigBuffer)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigCoun_Q), vi, &r.trigCount)) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigDel_Q), vi, &r.trigDelayAuto, &r.trigDelay))
        return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigSlop_Q), vi, &r.trigSlope)) return;
    // Nothing follows this query, so its result needs no test; the call still reports a failure
    // itself.
    namedCallFailed(RX_NAMED_CALL(kprx4160_trigSour_Q), vi, &r.trigSource);
}

void queryDMMstatRegs(UutRecord* uut) {
    setFunctionOrigin("queryDMMstatRegs");
    UutRecord& r = *uut;
    const ViSession vi = r.instrHndl;

    if (namedCallFailed(RX_NAMED_CALL(kprx4160_readStatusByte_Q), vi, &r.statusByte)) return;
    for (const StatusRegisterField& reg : kStatusRegisterFields) {
        // The same driver function serves every row, so the row's own text, which includes the
        // register, is what identifies the failing query.
        if (driverCallFailed(reg.name, kprx4160_queryDeviceStatusReg, vi, reg.selector,
                             &(r.*reg.field)))
            return;
    }
}
