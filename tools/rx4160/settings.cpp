// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "settings.h"

#include <algorithm>
#include <cmath>

#include "functions.h"
#include "kprx4160.h"

namespace rx4160 {
namespace {

// Adapters from the driver's function shapes to Value, one instance per driver function.
template <ViStatus (*Get)(ViSession, ViPReal64)>
ViStatus getReal(ViSession s, const Setting&, Value& v) {
    // The local starts at 0 so that a query that fails without answering still leaves a defined
    // number. The Value is written whatever the status, so a caller must look at the status first.
    ViReal64 x = 0;
    ViStatus status = Get(s, &x);
    v.number = x;
    return status;
}
// The driver function is a template argument, so each instance is an ordinary function whose
// address fits Setting::set.
template <ViStatus (*Set)(ViSession, ViReal64)>
ViStatus setReal(ViSession s, const Setting&, const Value& v) {
    return Set(s, v.number);
}
template <ViStatus (*Get)(ViSession, ViPBoolean)>
ViStatus getBool(ViSession s, const Setting&, Value& v) {
    ViBoolean x = 0;
    ViStatus status = Get(s, &x);
    // A ViBoolean that is not zero becomes exactly 1, because sameValue compares this kind with
    // ==.
    v.number = x ? 1 : 0;
    return status;
}
template <ViStatus (*Set)(ViSession, ViBoolean)>
ViStatus setBool(ViSession s, const Setting&, const Value& v) {
    return Set(s, v.number != 0 ? VI_TRUE : VI_FALSE);
}
// Serves the kinds Integer, Name and Line. For a Name the number is the index into the setting's
// text table.
template <ViStatus (*Get)(ViSession, ViPInt16)>
ViStatus getInt16(ViSession s, const Setting& setting, Value& v) {
    ViInt16 x = 0;
    ViStatus status = Get(s, &x);
    v.number = x;
    // The "off" constant is special for a Line only; in an Integer or a Name the same number is an
    // ordinary value.
    v.isAuto = setting.kind == Kind::Line && x == kprx4160_CALC_LIMIT_LINE_OFF;
    return status;
}
// The range is checked before the cast because converting a double that does not fit a ViInt16 is
// undefined in C++. A number of 40000 gives VI_ERROR_PARAMETER2, the value's place after the
// session in the driver's call, and the driver is not called. For "off" the number is not sent,
// but it must still pass the check, as the default 0 does.
template <ViStatus (*Set)(ViSession, ViInt16)>
ViStatus setInt16(ViSession s, const Setting&, const Value& v) {
    // A file's number must not wrap round into a value the driver would take.
    if (v.number < -32768 || v.number > 32767) return VI_ERROR_PARAMETER2;
    return Set(s, v.isAuto ? static_cast<ViInt16>(kprx4160_CALC_LIMIT_LINE_OFF)
                           : static_cast<ViInt16>(v.number));
}
template <ViStatus (*Get)(ViSession, ViPInt32)>
ViStatus getInt32(ViSession s, const Setting&, Value& v) {
    ViInt32 x = 0;
    ViStatus status = Get(s, &x);
    // A double holds every 32-bit integer exactly, so a count passes through Value unchanged.
    v.number = x;
    return status;
}
template <ViStatus (*Set)(ViSession, ViInt32)>
ViStatus setInt32(ViSession s, const Setting&, const Value& v) {
    return Set(s, static_cast<ViInt32>(v.number));
}
// Delays: an automatic flag and a value, the value unused while automatic.
template <ViStatus (*Get)(ViSession, ViPBoolean, ViPReal64)>
ViStatus getAuto(ViSession s, const Setting&, Value& v) {
    ViBoolean automatic = 0;
    ViReal64 x = 0;
    ViStatus status = Get(s, &automatic, &x);
    // The number is stored even while the flag is on; sameValue then ignores it.
    v.isAuto = automatic != 0;
    v.number = x;
    return status;
}
template <ViStatus (*Set)(ViSession, ViBoolean, ViReal64)>
ViStatus setAuto(ViSession s, const Setting&, const Value& v) {
    return Set(s, v.isAuto ? VI_TRUE : VI_FALSE, v.number);
}
// Calculate values that could also be taken from the last reading; a file holds the number.
template <ViStatus (*Set)(ViSession, ViBoolean, ViReal64)>
ViStatus setGiven(ViSession s, const Setting&, const Value& v) {
    // VI_FALSE makes the driver take the number passed, so the result does not depend on what was
    // measured before.
    return Set(s, VI_FALSE, v.number);
}
// The driver takes the line as an argument, which Setting::get has no room for, so the line is
// fixed at compile time: one instance for each of the rows output.ttlt0 to output.ttlt7.
template <ViInt16 Line>
ViStatus getOutput(ViSession s, const Setting&, Value& v) {
    ViBoolean on = 0;
    ViStatus status = kprx4160_outpTtlt_M_Q(s, Line, &on);
    v.number = on ? 1 : 0;
    return status;
}
template <ViInt16 Line>
ViStatus setOutput(ViSession s, const Setting&, const Value& v) {
    return kprx4160_outpTtlt_M(s, Line, v.number != 0 ? VI_TRUE : VI_FALSE);
}
// One query answers both numbers and Factor picks the one to keep, so reading math.factor and
// math.offset asks the instrument twice. Setting needs no such adapter, as the driver has a
// separate function for each.
template <bool Factor>
ViStatus getMath(ViSession s, const Setting&, Value& v) {
    ViReal64 factor = 0, offset = 0;
    ViStatus status = kprx4160_mathFactorOffset_Q(s, &factor, &offset);
    v.number = Factor ? factor : offset;
    return status;
}

// The per-quantity settings go through the quantity's family.
ViStatus getRange(ViSession s, const Setting& setting, Value& v) {
    ViBoolean automatic = 0;
    ViReal64 x = 0;
    // The family pointer is not checked. These adapters may stand only in rows that carry a
    // family, as those built in the loop of buildTable do; in the other rows it is null.
    ViStatus status = setting.family->getRange(s, &automatic, &x);
    v.isAuto = automatic != 0;
    v.number = x;
    return status;
}
ViStatus setRange(ViSession s, const Setting& setting, const Value& v) {
    return setting.family->setRange(s, v.isAuto ? VI_TRUE : VI_FALSE, v.number);
}
ViStatus getNplc(ViSession s, const Setting& setting, Value& v) {
    // ViReal64 is a double, so the driver writes straight into the Value. isAuto is not touched
    // and keeps what the caller put there, false by default.
    return setting.family->getNplc(s, &v.number);
}
ViStatus setNplc(ViSession s, const Setting& setting, const Value& v) {
    return setting.family->setNplc(s, v.number);
}
ViStatus getRangeDelayAuto(ViSession s, const Setting& setting, Value& v) {
    ViBoolean on = 0;
    ViStatus status = setting.family->getRangeDelayAuto(s, &on);
    v.number = on ? 1 : 0;
    return status;
}
ViStatus setRangeDelayAuto(ViSession s, const Setting& setting, const Value& v) {
    return setting.family->setRangeDelayAuto(s, v.number != 0 ? VI_TRUE : VI_FALSE);
}
// Resolution and aperture are read only: their rows pair these getters with notSet.
ViStatus getResolution(ViSession s, const Setting& setting, Value& v) {
    return setting.family->getResolution(s, &v.number);
}
ViStatus getAperture(ViSession s, const Setting& setting, Value& v) {
    return setting.family->getAperture(s, &v.number);
}
// The three enable masks are set together: one is changed, the other two kept as they are.
const ViInt16 kMaskRegisters[] = {kprx4160_SERVICE_REQUEST_ENABLE, kprx4160_EVENT_STATUS_ENABLE,
                                  kprx4160_OPERATION_ENABLE};

// Mask is the index into kMaskRegisters and also the place of the mask among the arguments of
// kprx4160_setStatusMask, so the array and that call must keep the same order.
template <int Mask>
ViStatus getMask(ViSession s, const Setting&, Value& v) {
    ViInt32 value = 0;
    ViStatus status = kprx4160_queryDeviceStatusReg(s, kMaskRegisters[Mask], &value);
    v.number = value;
    return status;
}
template <int Mask>
ViStatus setMask(ViSession s, const Setting&, const Value& v) {
    // The driver writes all three masks in one call, so the present ones are read first; zeros in
    // their place would clear the two that are not meant to change. A failed query ends the call
    // before anything is written, while a warning, which is positive, lets it go on.
    ViInt32 masks[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        ViStatus status = kprx4160_queryDeviceStatusReg(s, kMaskRegisters[i], &masks[i]);
        if (status < VI_SUCCESS) return status;
    }
    // The error names the argument at fault: the session is the first argument of
    // kprx4160_setStatusMask and the masks follow. A value of 256 for status.event_status_enable,
    // where Mask is 1, gives VI_ERROR_PARAMETER3.
    if (v.number < 0 || v.number > 255) return VI_ERROR_PARAMETER2 + Mask;
    masks[Mask] = static_cast<ViInt32>(v.number);
    return kprx4160_setStatusMask(s, static_cast<ViInt16>(masks[0]), static_cast<ViInt16>(masks[1]),
                                  static_cast<ViInt16>(masks[2]));
}

// The tool's names of the functions, indexed by the driver's function constants.
const ViChar* const kFunctionNames[] = {"fres", "res", "volt_ac", "volt_dc", "curr_ac", "curr_dc"};

// The function query answers "VOLT" and "CURR" for the DC functions.
ViStatus getFunction(ViSession s, const Setting&, Value& v) {
    ViInt16 index = 0;
    ViStatus status = kprx4160_func_Q(s, &index);
    // The two reply codes are turned into the DC constants so that the number can index
    // kFunctionNames and be handed back to kprx4160_func on a restore.
    if (index == kprx4160_FUNC_REPLY_VOLT) index = kprx4160_FUNC_VOLT_DC;
    if (index == kprx4160_FUNC_REPLY_CURR) index = kprx4160_FUNC_CURR_DC;
    v.number = index;
    return status;
}

// Fills the set pointer of the derived rows: it succeeds without a call to the instrument, so the
// pointer is never null.
ViStatus notSet(ViSession, const Setting&, const Value&) { return VI_SUCCESS; }

// Each macro fills two fields of a row, names and nameCount. The driver gives the last valid
// index, so a last index of 5 makes a length of 6.
#define RX_NAMES(table, last) table, (last) + 1
#define RX_NO_NAMES nullptr, 0

// Rows are filled by position, in the order of Setting's fields; a row that stops after the setter
// leaves family null. Moving a row changes the order of a restore.
std::vector<Setting> buildTable() {
    std::vector<Setting> t = {
        // The line frequency first: it decides the apertures of every NPLC.
        {"line_frequency", Kind::Integer, RX_NO_NAMES, false, getInt16<kprx4160_calLfr_Q>,
         setInt16<kprx4160_calLfr>},
        {"function", Kind::Name, RX_NAMES(kFunctionNames, kprx4160_FUNC_LAST), false, getFunction,
         setInt16<kprx4160_func>},
        {"input", Kind::Name, RX_NAMES(rx4160_inputSour_a, kprx4160_INP_SOUR_LAST), false,
         getInt16<kprx4160_inputSour_Q>, setInt16<kprx4160_inputSour>},
    };
    // Adds five rows for each family, with keys such as the family's key followed by ".range". The
    // rows keep pointers into families(), so that array must outlive the table and stay in place.
    for (int f = 0; f < familyCount(); ++f) {
        const Family* family = &families()[f];
        std::string prefix = std::string(family->key) + ".";
        t.push_back(
            {prefix + "range", Kind::RealOrAuto, RX_NO_NAMES, false, getRange, setRange, family});
        t.push_back({prefix + "nplc", Kind::Real, RX_NO_NAMES, false, getNplc, setNplc, family});
        t.push_back({prefix + "range_delay_auto", Kind::Bool, RX_NO_NAMES, false, getRangeDelayAuto,
                     setRangeDelayAuto, family});
        // The true marks this row and the next as derived.
        t.push_back(
            {prefix + "resolution", Kind::Real, RX_NO_NAMES, true, getResolution, notSet, family});
        t.push_back(
            {prefix + "aperture", Kind::Real, RX_NO_NAMES, true, getAperture, notSet, family});
    }
    // Kept apart from the first rows so that those of the families come between. calc.state and
    // math.state stand after the values they work with, so a restore has the limits, offsets and
    // factor in place before it switches the calculation on.
    std::vector<Setting> rest = {
        // The range-change delay of the present function, after the per-quantity switches.
        {"range_delay", Kind::RealOrAuto, RX_NO_NAMES, false, getAuto<kprx4160_rangDel_Q>,
         setAuto<kprx4160_rangDel>},
        {"bandwidth", Kind::Real, RX_NO_NAMES, false, getReal<kprx4160_bandDet_Q>,
         setReal<kprx4160_bandDet>},
        {"trigger.source", Kind::Name, RX_NAMES(rx4160_trigSour_a, kprx4160_TRIG_SOUR_LAST), false,
         getInt16<kprx4160_trigSour_Q>, setInt16<kprx4160_trigSour>},
        {"trigger.count", Kind::Integer, RX_NO_NAMES, false, getInt32<kprx4160_trigCoun_Q>,
         setInt32<kprx4160_trigCoun>},
        {"trigger.delay", Kind::RealOrAuto, RX_NO_NAMES, false, getAuto<kprx4160_trigDel_Q>,
         setAuto<kprx4160_trigDel>},
        {"trigger.slope", Kind::Name, RX_NAMES(rx4160_trigSlop_a, kprx4160_TRIG_SLOP_LAST), false,
         getInt16<kprx4160_trigSlop_Q>, setInt16<kprx4160_trigSlop>},
        {"trigger.buffer", Kind::Bool, RX_NO_NAMES, false, getBool<kprx4160_trigBuff_Q>,
         setBool<kprx4160_trigBuff>},
        {"sample.count", Kind::Integer, RX_NO_NAMES, false, getInt32<kprx4160_sampCoun_Q>,
         setInt32<kprx4160_sampCoun>},
        {"sample.source", Kind::Name, RX_NAMES(rx4160_sampSour_a, kprx4160_SAMP_SOUR_LAST), false,
         getInt16<kprx4160_sampSour_Q>, setInt16<kprx4160_sampSour>},
        {"sample.timer", Kind::Real, RX_NO_NAMES, false, getReal<kprx4160_sampTim_Q>,
         setReal<kprx4160_sampTim>},
        {"output.ttlt0", Kind::Bool, RX_NO_NAMES, false, getOutput<0>, setOutput<0>},
        {"output.ttlt1", Kind::Bool, RX_NO_NAMES, false, getOutput<1>, setOutput<1>},
        {"output.ttlt2", Kind::Bool, RX_NO_NAMES, false, getOutput<2>, setOutput<2>},
        {"output.ttlt3", Kind::Bool, RX_NO_NAMES, false, getOutput<3>, setOutput<3>},
        {"output.ttlt4", Kind::Bool, RX_NO_NAMES, false, getOutput<4>, setOutput<4>},
        {"output.ttlt5", Kind::Bool, RX_NO_NAMES, false, getOutput<5>, setOutput<5>},
        {"output.ttlt6", Kind::Bool, RX_NO_NAMES, false, getOutput<6>, setOutput<6>},
        {"output.ttlt7", Kind::Bool, RX_NO_NAMES, false, getOutput<7>, setOutput<7>},
        {"output.polarity", Kind::Name, RX_NAMES(rx4160_outpPol_a, kprx4160_OUTP_POL_LAST), false,
         getInt16<kprx4160_outpPol_Q>, setInt16<kprx4160_outpPol>},
        {"trace.feed", Kind::Name, RX_NAMES(rx4160_traceMode_a, kprx4160_TRAC_FEED_LAST), false,
         getInt16<kprx4160_traceMode_Q>, setInt16<kprx4160_traceMode>},
        {"format.overflow", Kind::Name, RX_NAMES(rx4160_formatOverflow_a, kprx4160_FORM_OVER_LAST),
         false, getInt16<kprx4160_formatOverflow_Q>, setInt16<kprx4160_formatOverflow>},
        {"calc.function", Kind::Name, RX_NAMES(rx4160_calcFunc_a, kprx4160_CALC_FUNC_LAST), false,
         getInt16<kprx4160_calcFunc_Q>, setInt16<kprx4160_calcFunc>},
        {"calc.lower_limit", Kind::Real, RX_NO_NAMES, false, getReal<kprx4160_calcLowerLimit_Q>,
         setGiven<kprx4160_calcLowerLimit>},
        {"calc.upper_limit", Kind::Real, RX_NO_NAMES, false, getReal<kprx4160_calcUpperLimit_Q>,
         setGiven<kprx4160_calcUpperLimit>},
        {"calc.lower_limit_line", Kind::Line, RX_NO_NAMES, false,
         getInt16<kprx4160_calcLowerLimitTtlt_Q>, setInt16<kprx4160_calcLowerLimitTtlt>},
        {"calc.upper_limit_line", Kind::Line, RX_NO_NAMES, false,
         getInt16<kprx4160_calcUpperLimitTtlt_Q>, setInt16<kprx4160_calcUpperLimitTtlt>},
        {"calc.null_offset", Kind::Real, RX_NO_NAMES, false, getReal<kprx4160_calcNullOffset_Q>,
         setGiven<kprx4160_calcNullOffset>},
        {"calc.state", Kind::Bool, RX_NO_NAMES, false, getBool<kprx4160_calcState_Q>,
         setBool<kprx4160_calcState>},
        {"math.factor", Kind::Real, RX_NO_NAMES, false, getMath<true>,
         setGiven<kprx4160_mathFactor>},
        {"math.offset", Kind::Real, RX_NO_NAMES, false, getMath<false>,
         setGiven<kprx4160_mathOffset>},
        {"math.state", Kind::Bool, RX_NO_NAMES, false, getBool<kprx4160_math_Q>,
         setBool<kprx4160_math>},
        {"status.service_request_enable", Kind::Integer, RX_NO_NAMES, false, getMask<0>,
         setMask<0>},
        {"status.event_status_enable", Kind::Integer, RX_NO_NAMES, false, getMask<1>, setMask<1>},
        {"status.operation_enable", Kind::Integer, RX_NO_NAMES, false, getMask<2>, setMask<2>},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

// The table is built on the first call and never changed afterwards, so references and pointers to
// its rows stay valid while the program runs. C++ makes the initialisation of a local static
// happen once, even with several threads.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> table = buildTable();
    return table;
}

// The match is exact, including case. An unknown key gives null, which the caller must test for.
const Setting* findSetting(const std::string& key) {
    for (const Setting& s : settings()) {
        if (s.key == key) return &s;
    }
    return nullptr;
}

bool sameValue(const Setting& setting, const Value& a, const Value& b) {
    switch (setting.kind) {
        case Kind::RealOrAuto:
            // While either side is automatic only the flags count: automatic with 0.1 equals
            // automatic with 10, but automatic never equals a plain 10.
            if (a.isAuto || b.isAuto) return a.isAuto == b.isAuto;
            [[fallthrough]];
        case Kind::Real:
            // The tolerance grows with the larger value. Against 10 it is about 1e-8, so
            // 10.000000005 matches and 10.00000002 does not. The comparison is <= so that two
            // zeros match; zero matches nothing else.
            return std::fabs(a.number - b.number) <=
                   1e-9 * std::max(std::fabs(a.number), std::fabs(b.number));
        case Kind::Line:
            // "off" equals only "off", whatever number came with it.
            if (a.isAuto || b.isAuto) return a.isAuto == b.isAuto;
            [[fallthrough]];
        // Two lines that are both on arrive here too and are compared as whole numbers.
        default: return a.number == b.number;
    }
}

}  // namespace rx4160
