// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Range, aperture, NPLC, resolution and range-change delay of each quantity, automatic ranging
// and the detector bandwidth. Four-wire resistance is set and read through the resistance rows.
// The AC and DC members of a quantity share the aperture, NPLC and automatic-ranging commands;
// the AC range headers put "AC" before "RANG", the AC resolution headers put it last.
#include "operation.h"

namespace {

using kprx4160::AutoOrValue;
using kprx4160::Setting;
// Short names for the rows below. An AutoOrValue row carries one check order that serves both its
// setter and its query, while a Setting row carries two, setter first and query second, so the two
// directions can differ.
constexpr auto kSessionFirst = kprx4160::SessionCheck::SessionFirst;
constexpr auto kArgumentsFirst = kprx4160::SessionCheck::ArgumentsFirst;

// The rows are filled by position, so the order of the AutoOrValue fields matters: check, limits,
// automatic-on command, value command, value query, automatic query. Swapping two strings would
// still compile and send the wrong command. A range of 10.0 with automatic off goes out as
// "VOLT:RANG 10\n".
constexpr AutoOrValue kVoltDcRange{
    kSessionFirst,      0.1, 300.0, "VOLT:RANG:AUTO ON\n", "VOLT:RANG %s\n", "VOLT:RANG?\n",
    "VOLT:RANG:AUTO?\n"};
// Only the value command and value query are AC's own. The automatic state is set and read through
// the same commands as in the DC row, so switching it on from the AC side sends exactly what the
// DC side sends.
constexpr AutoOrValue kVoltAcRange{
    kSessionFirst,      0.1, 300.0, "VOLT:RANG:AUTO ON\n", "VOLT:AC:RANG %s\n", "VOLT:AC:RANG?\n",
    "VOLT:RANG:AUTO?\n"};
// Unlike the DC voltage headers, the DC current value headers spell out "DC"; the automatic
// commands name neither and are shared with AC.
constexpr AutoOrValue kCurrDcRange{
    kSessionFirst,      0.01, 1.0, "CURR:RANG:AUTO ON\n", "CURR:DC:RANG %s\n", "CURR:DC:RANG?\n",
    "CURR:RANG:AUTO?\n"};
constexpr AutoOrValue kCurrAcRange{
    kSessionFirst,      0.01, 1.0, "CURR:RANG:AUTO ON\n", "CURR:AC:RANG %s\n", "CURR:AC:RANG?\n",
    "CURR:RANG:AUTO?\n"};
// Arguments come first here: a null session with automatic off and a range of 5.0 ends with the
// error of parameter 3, not with a session error. The upper limit goes out as "RES:RANG 2e+07\n",
// since realText keeps the "%g" form.
constexpr AutoOrValue kResRange{
    kArgumentsFirst, 20.0,          20000000.0,        "RES:RANG:AUTO ON\n",
    "RES:RANG %s\n", "RES:RANG?\n", "RES:RANG:AUTO?\n"};
// A delay, not a range, but it has the same shape: automatic or a value. Its headers name no
// quantity, so one row serves the whole driver. The lower limit goes out as "RANG:DEL 1e-06\n".
constexpr AutoOrValue kRangeDelay{kArgumentsFirst,      1e-06,           2000.0,
                                  "RANG:DEL:AUTO ON\n", "RANG:DEL %s\n", "RANG:DEL?\n",
                                  "RANG:DEL:AUTO?\n"};

// These limits are shared by the voltage, current and resistance aperture rows, so a change here
// moves the accepted span of all of them, AC members included.
constexpr double kApertureMin = 0.0005, kApertureMax = 2.0;
constexpr double kNplcMin = 0.03, kNplcMax = 100.0;

// Both trailing checks are spelled out because a Setting defaults to arguments first; leaving one
// off would quietly change which error a null session with a bad argument gives in that direction.
constexpr Setting<ViReal64> kVoltDcAperture{"VOLT:APER %s\n", "VOLT:APER?\n", kApertureMin,
                                            kApertureMax,     kSessionFirst,  kSessionFirst};
// A copy of the DC row, as both members send the same commands. An edit to the DC row therefore
// reaches AC too; if the two ever need different headers, limits or checks, AC needs a row of its
// own.
constexpr Setting<ViReal64> kVoltAcAperture = kVoltDcAperture;
constexpr Setting<ViReal64> kCurrDcAperture{"CURR:APER %s\n", "CURR:APER?\n", kApertureMin,
                                            kApertureMax,     kSessionFirst,  kSessionFirst};
constexpr Setting<ViReal64> kCurrAcAperture = kCurrDcAperture;
// The checks are left out, so the setter and the query both take the ArgumentsFirst default, in
// line with the other resistance rows.
constexpr Setting<ViReal64> kResAperture{"RES:APER %s\n", "RES:APER?\n", kApertureMin,
                                         kApertureMax};

// Same layout as the aperture rows, with its own limits: 0.03 goes out as "VOLT:NPLC 0.03\n".
constexpr Setting<ViReal64> kVoltDcNplc{"VOLT:NPLC %s\n", "VOLT:NPLC?\n", kNplcMin,
                                        kNplcMax,         kSessionFirst,  kSessionFirst};
constexpr Setting<ViReal64> kVoltAcNplc = kVoltDcNplc;
constexpr Setting<ViReal64> kCurrDcNplc{"CURR:NPLC %s\n", "CURR:NPLC?\n", kNplcMin,
                                        kNplcMax,         kSessionFirst,  kSessionFirst};
constexpr Setting<ViReal64> kCurrAcNplc = kCurrDcNplc;
constexpr Setting<ViReal64> kResNplc{"RES:NPLC %s\n", "RES:NPLC?\n", kNplcMin, kNplcMax};

// Resolution has separate DC and AC rows rather than a copy, because the AC commands carry an
// extra ":AC". The smallest value goes out as "VOLT:RES 1e-07\n".
constexpr Setting<ViReal64> kVoltDcResolution{"VOLT:RES %s\n", "VOLT:RES?\n", 1e-07, 0.1,
                                              kSessionFirst,   kSessionFirst};
constexpr Setting<ViReal64> kVoltAcResolution{"VOLT:RES:AC %s\n", "VOLT:RES:AC?\n", 1e-07, 0.1,
                                              kSessionFirst,      kSessionFirst};
// The current span is 1e-08 to 0.0001, lower at both ends than the voltage span, so a value such
// as 0.01 that suits voltage is outside it.
constexpr Setting<ViReal64> kCurrDcResolution{"CURR:RES %s\n", "CURR:RES?\n", 1e-08,
                                              0.0001,          kSessionFirst, kSessionFirst};
constexpr Setting<ViReal64> kCurrAcResolution{"CURR:RES:AC %s\n", "CURR:RES:AC?\n", 1e-08, 0.0001,
                                              kSessionFirst,      kSessionFirst};
// The first "RES" is the quantity, resistance, and the second the resolution; neither is a slip of
// the pen.
constexpr Setting<ViReal64> kResResolution{"RES:RES %s\n", "RES:RES?\n", 1e-05, 1000.0};

// Limits of 0 and 1 are needed because ViBoolean is an integer type that can hold other numbers,
// such as 2. The state is sent as a digit, "VOLT:RANG:DEL:AUTO 1\n", where the AutoOrValue rows
// send the word ON.
constexpr Setting<ViBoolean> kVoltDcRangeDelayAuto{
    "VOLT:RANG:DEL:AUTO %d\n", "VOLT:RANG:DEL:AUTO?\n", 0, 1, kSessionFirst, kSessionFirst};
constexpr Setting<ViBoolean> kVoltAcRangeDelayAuto = kVoltDcRangeDelayAuto;
// The AC row cannot be a copy of this one because its setter check differs, so the two strings
// stand in both rows and must be changed together.
constexpr Setting<ViBoolean> kCurrDcRangeDelayAuto{
    "CURR:RANG:DEL:AUTO %d\n", "CURR:RANG:DEL:AUTO?\n", 0, 1, kSessionFirst, kSessionFirst};
// The AC current setter alone checks its argument before the session.
constexpr Setting<ViBoolean> kCurrAcRangeDelayAuto{
    "CURR:RANG:DEL:AUTO %d\n", "CURR:RANG:DEL:AUTO?\n", 0, 1, kArgumentsFirst, kSessionFirst};
constexpr Setting<ViBoolean> kResRangeDelayAuto{"RES:RANG:DEL:AUTO %d\n", "RES:RANG:DEL:AUTO?\n", 0,
                                                1};

// Its header names no quantity, unlike the automatic commands inside the range rows, which start
// with "VOLT", "CURR" or "RES".
constexpr Setting<ViBoolean> kRangeAuto{"RANG:AUTO %d\n", "RANG:AUTO?\n", 0, 1};
// The upper limit goes out as "BAND:DET 1.51e+06\n"; six digits are enough to carry it.
constexpr Setting<ViReal64> kBandwidth{"BAND:DET %s\n", "BAND:DET?\n", 1.0, 1510000.0};

}  // namespace

using kprx4160::get;
using kprx4160::set;

extern "C" {

// With autoRange 1 the range is ignored, so a value outside the limits does no harm then; it is
// checked only when a fixed range is sent.
ViStatus _VI_FUNC kprx4160_voltDcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range) {
    return set(instrHndl, kVoltDcRange, autoRange, range);
}
// Two queries are made, "VOLT:RANG?\n" and then "VOLT:RANG:AUTO?\n", so the second result asked
// for fills the first pointer.
ViStatus _VI_FUNC kprx4160_voltDcRang_Q(ViSession instrHndl, ViPBoolean autoRange,
                                        ViPReal64 range) {
    return get(instrHndl, kVoltDcRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_voltAcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range) {
    return set(instrHndl, kVoltAcRange, autoRange, range);
}
// The range comes from the AC header but autoRange from the state shared with DC, so it also
// reflects automatic ranging set through the DC function.
ViStatus _VI_FUNC kprx4160_voltAcRang_Q(ViSession instrHndl, ViPBoolean autoRange,
                                        ViPReal64 range) {
    return get(instrHndl, kVoltAcRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_currDcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range) {
    return set(instrHndl, kCurrDcRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_currDcRang_Q(ViSession instrHndl, ViPBoolean autoRange,
                                        ViPReal64 range) {
    return get(instrHndl, kCurrDcRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_currAcRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range) {
    return set(instrHndl, kCurrAcRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_currAcRang_Q(ViSession instrHndl, ViPBoolean autoRange,
                                        ViPReal64 range) {
    return get(instrHndl, kCurrAcRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_resRang(ViSession instrHndl, ViBoolean autoRange, ViReal64 range) {
    return set(instrHndl, kResRange, autoRange, range);
}
ViStatus _VI_FUNC kprx4160_resRang_Q(ViSession instrHndl, ViPBoolean autoRange, ViPReal64 range) {
    return get(instrHndl, kResRange, autoRange, range);
}

// The type T is deduced from both the row and the argument, so the two must agree: a ViReal64 row
// with an argument of another type does not compile.
ViStatus _VI_FUNC kprx4160_voltDcAper(ViSession instrHndl, ViReal64 aperture) {
    return set(instrHndl, kVoltDcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_voltDcAper_Q(ViSession instrHndl, ViPReal64 aperture) {
    return get(instrHndl, kVoltDcAperture, aperture);
}
// This sends "VOLT:APER", the command of the DC function, so the later of the two calls decides
// the aperture for both.
ViStatus _VI_FUNC kprx4160_voltAcAper(ViSession instrHndl, ViReal64 aperture) {
    return set(instrHndl, kVoltAcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_voltAcAper_Q(ViSession instrHndl, ViPReal64 aperture) {
    return get(instrHndl, kVoltAcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_currDcAper(ViSession instrHndl, ViReal64 aperture) {
    return set(instrHndl, kCurrDcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_currDcAper_Q(ViSession instrHndl, ViPReal64 aperture) {
    return get(instrHndl, kCurrDcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_currAcAper(ViSession instrHndl, ViReal64 aperture) {
    return set(instrHndl, kCurrAcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_currAcAper_Q(ViSession instrHndl, ViPReal64 aperture) {
    return get(instrHndl, kCurrAcAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_resAper(ViSession instrHndl, ViReal64 aperture) {
    return set(instrHndl, kResAperture, aperture);
}
ViStatus _VI_FUNC kprx4160_resAper_Q(ViSession instrHndl, ViPReal64 aperture) {
    return get(instrHndl, kResAperture, aperture);
}

ViStatus _VI_FUNC kprx4160_voltDcNplc(ViSession instrHndl, ViReal64 nplc) {
    return set(instrHndl, kVoltDcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_voltDcNplc_Q(ViSession instrHndl, ViPReal64 nplc) {
    return get(instrHndl, kVoltDcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_voltAcNplc(ViSession instrHndl, ViReal64 nplc) {
    return set(instrHndl, kVoltAcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_voltAcNplc_Q(ViSession instrHndl, ViPReal64 nplc) {
    return get(instrHndl, kVoltAcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_currDcNplc(ViSession instrHndl, ViReal64 nplc) {
    return set(instrHndl, kCurrDcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_currDcNplc_Q(ViSession instrHndl, ViPReal64 nplc) {
    return get(instrHndl, kCurrDcNplc, nplc);
}
// Like the voltage pair, this shares "CURR:NPLC" with the DC function and overwrites what that one
// set.
ViStatus _VI_FUNC kprx4160_currAcNplc(ViSession instrHndl, ViReal64 nplc) {
    return set(instrHndl, kCurrAcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_currAcNplc_Q(ViSession instrHndl, ViPReal64 nplc) {
    return get(instrHndl, kCurrAcNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_resNplc(ViSession instrHndl, ViReal64 nplc) {
    return set(instrHndl, kResNplc, nplc);
}
ViStatus _VI_FUNC kprx4160_resNplc_Q(ViSession instrHndl, ViPReal64 nplc) {
    return get(instrHndl, kResNplc, nplc);
}

ViStatus _VI_FUNC kprx4160_voltDcRes(ViSession instrHndl, ViReal64 resolution) {
    return set(instrHndl, kVoltDcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_voltDcRes_Q(ViSession instrHndl, ViPReal64 resolution) {
    return get(instrHndl, kVoltDcResolution, resolution);
}
// The AC resolution has a command of its own, "VOLT:RES:AC", so this does not send the DC setting.
ViStatus _VI_FUNC kprx4160_voltAcRes(ViSession instrHndl, ViReal64 resolution) {
    return set(instrHndl, kVoltAcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_voltAcRes_Q(ViSession instrHndl, ViPReal64 resolution) {
    return get(instrHndl, kVoltAcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_currDcRes(ViSession instrHndl, ViReal64 resolution) {
    return set(instrHndl, kCurrDcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_currDcRes_Q(ViSession instrHndl, ViPReal64 resolution) {
    return get(instrHndl, kCurrDcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_currAcRes(ViSession instrHndl, ViReal64 resolution) {
    return set(instrHndl, kCurrAcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_currAcRes_Q(ViSession instrHndl, ViPReal64 resolution) {
    return get(instrHndl, kCurrAcResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_resRes(ViSession instrHndl, ViReal64 resolution) {
    return set(instrHndl, kResResolution, resolution);
}
ViStatus _VI_FUNC kprx4160_resRes_Q(ViSession instrHndl, ViPReal64 resolution) {
    return get(instrHndl, kResResolution, resolution);
}

ViStatus _VI_FUNC kprx4160_voltDcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay) {
    return set(instrHndl, kVoltDcRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_voltDcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay) {
    return get(instrHndl, kVoltDcRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_voltAcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay) {
    return set(instrHndl, kVoltAcRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_voltAcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay) {
    return get(instrHndl, kVoltAcRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_currDcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay) {
    return set(instrHndl, kCurrDcRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_currDcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay) {
    return get(instrHndl, kCurrDcRangeDelayAuto, autoDelay);
}
// With a null session and autoDelay 2, this meets the bad argument first, while the DC current
// setter meets the session first.
ViStatus _VI_FUNC kprx4160_currAcRangDelAuto(ViSession instrHndl, ViBoolean autoDelay) {
    return set(instrHndl, kCurrAcRangeDelayAuto, autoDelay);
}
// The query keeps the session-first order, as the row's second check says.
ViStatus _VI_FUNC kprx4160_currAcRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay) {
    return get(instrHndl, kCurrAcRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_resRangDelAuto(ViSession instrHndl, ViBoolean autoDelay) {
    return set(instrHndl, kResRangeDelayAuto, autoDelay);
}
ViStatus _VI_FUNC kprx4160_resRangDelAuto_Q(ViSession instrHndl, ViPBoolean autoDelay) {
    return get(instrHndl, kResRangeDelayAuto, autoDelay);
}

ViStatus _VI_FUNC kprx4160_rangAuto(ViSession instrHndl, ViBoolean autoRange) {
    return set(instrHndl, kRangeAuto, autoRange);
}
ViStatus _VI_FUNC kprx4160_rangAuto_Q(ViSession instrHndl, ViPBoolean autoRange) {
    return get(instrHndl, kRangeAuto, autoRange);
}
// Here the first flag decides whether delay counts: 1 sends "RANG:DEL:AUTO ON\n" and drops the
// delay, 0 checks it as parameter 3 and sends it.
ViStatus _VI_FUNC kprx4160_rangDel(ViSession instrHndl, ViBoolean autoDelay, ViReal64 delay) {
    return set(instrHndl, kRangeDelay, autoDelay, delay);
}
ViStatus _VI_FUNC kprx4160_rangDel_Q(ViSession instrHndl, ViPBoolean autoDelay, ViPReal64 delay) {
    return get(instrHndl, kRangeDelay, autoDelay, delay);
}
ViStatus _VI_FUNC kprx4160_bandDet(ViSession instrHndl, ViReal64 bandwidth) {
    return set(instrHndl, kBandwidth, bandwidth);
}
ViStatus _VI_FUNC kprx4160_bandDet_Q(ViSession instrHndl, ViPReal64 bandwidth) {
    return get(instrHndl, kBandwidth, bandwidth);
}

}  // extern "C"
