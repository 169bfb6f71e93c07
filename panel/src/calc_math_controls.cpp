// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "calc_math_controls.h"

#include <algorithm>
#include <cstdint>

#include <Rxpanel.h>

#include "set_and_verify.h"
#include "settings_refresh.h"

namespace {

// Carries the calculate and math controls of the panel to the instrument and reads each setting
// back. Whole-number settings are constant tables handed to applySetting; real settings that can
// also be taken from the last reading have their own table type, worked through by
// applyValueOrLastReading. The no-read switch uses neither and talks to the instrument in direct
// commands. The callbacks at the end only pick the table, and the results land in the current
// instrument's record, from which the panel is redrawn.
constexpr VerifiedSetting<ViBoolean, ViInt16> kCalcState{
    "setCalcState",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_calcState),
    RX_NAMED_CALL(kprx4160_calcState_Q),
    &UutRecord::calcState,
    {Comparison::Integer, 0,
     "CALC:STATE query query does not match set value \n Set Value = %d \n Query response = %d",
     "CALC:STATE Error"},
    refreshCalc};

constexpr VerifiedSetting<ViInt16> kCalcFunction{
    "setCalcFunc",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_calcFunc),
    RX_NAMED_CALL(kprx4160_calcFunc_Q),
    &UutRecord::calcFunc,
    {Comparison::Integer, 0,
     "CALC:FUNC query query does not match set value \n Set Value = %d \n Query response = %d",
     "CALC:FUNC Error"},
    refreshCalc};

constexpr VerifiedSetting<ViInt16> kUpperLimitLine{
    "setLimHiTTLT",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_calcUpperLimitTtlt),
    RX_NAMED_CALL(kprx4160_calcUpperLimitTtlt_Q),
    &UutRecord::calcUpperLimitTtlt,
    {Comparison::Integer, 0,
     "CALC:LIM:UPP:TTLT query query does not match set value \n Set Value = %d \n Query response = "
     "%d",
     "CALC:LIM:UPP:TTLT Error"},
    refreshCalc};

constexpr VerifiedSetting<ViInt16> kLowerLimitLine{
    "setLimLoTTLT",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_calcLowerLimitTtlt),
    RX_NAMED_CALL(kprx4160_calcLowerLimitTtlt_Q),
    &UutRecord::calcLowerLimitTtlt,
    {Comparison::Integer, 0,
     "CALC:LIM:LOW:TTLT query query does not match set value \n Set Value = %d \n Query response = "
     "%d",
     "CALC:LIM:LOW:TTLT Error"},
    refreshCalc};

// Math state, factor and offset redraw through refreshMain, where the calculate settings use
// refreshCalc.
constexpr VerifiedSetting<ViBoolean, ViInt16> kMathState{
    "mathFuncOn",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_math),
    RX_NAMED_CALL(kprx4160_math_Q),
    &UutRecord::mathState,
    {Comparison::Integer, 0,
     "Math State query does not match set value \n Set Value = %d \n Query response = %d",
     "Math State Error"},
    refreshMain};

// Stands alone rather than inside a setting table because setCalcNoRead sends its command as text
// and runs the comparison itself.
constexpr ReadBackCheck kNoReadCheck{
    Comparison::Integer, 0,
    "CALCulate:NORead query does not match set value.  \n Set Value = %d \n Queried value = %d",
    "CALCulate:NORead error"};

// A real setting that the instrument can also take from its last reading.
using UseLastSetter = ViStatus (*)(ViSession, ViBoolean useLast, ViReal64 value);
using RecordQuery = ViStatus (*)(ViSession, UutRecord& uut);

// What a press on the last-reading button reads back.
enum class AfterLastReading {
    NoQuery,       // nothing: the refresh reads the value anyway
    Query,         // the query, without a comparison
    QueryAndShow,  // the query, and its value into the value control
};

// One real setting served by two controls, a value control and a last-reading button, that share a
// callback. The callback tells them apart by comparing the control it was given with
// `lastReadingButton`.
struct ValueOrLastReading {
    const char* origin;
    int valueControl;
    int lastReadingButton;
    DriverCall<UseLastSetter> setter;
    // Takes the whole record instead of one output pointer, so a query that returns two values
    // fits the same type as one that returns a single value.
    DriverCall<RecordQuery> query;
    // Must name a field that `query` fills, otherwise the comparison and the redraw would use a
    // stale value.
    ViReal64 UutRecord::*field;  // compared with the value written
    AfterLastReading afterLastReading;
    ReadBackCheck check;
    PanelRefresh refresh;
};

// The only one of these tables that writes the queried value into its control itself after a
// last-reading press.
constexpr ValueOrLastReading kNullOffset{
    "setCalcNull",
    PANEL_NULL_OFFSET,
    PANEL_NULL_LAST,
    RX_NAMED_CALL(kprx4160_calcNullOffset),
    {"kprx4160_calcNullOffset_Q",
     [](ViSession vi, UutRecord& uut) {
         // The lambda captures nothing, so it converts to the plain function pointer the table
         // holds.
         return kprx4160_calcNullOffset_Q(vi, &uut.calcNullOffset);
     }},
    &UutRecord::calcNullOffset,
    AfterLastReading::QueryAndShow,
    {Comparison::Exact, 0,
     "CALC:NULL query query does not match set value \n Set Value = %s \n Query response = %s",
     "CALC:NULL Error"},
    refreshCalc};

// A press on the last-reading button goes straight from the setter to refreshCalc; a typed limit
// is still queried and compared.
constexpr ValueOrLastReading kUpperLimit{
    "setCalcHiLim",
    PANEL_UPPER_LIMIT,
    PANEL_UPPER_LAST,
    RX_NAMED_CALL(kprx4160_calcUpperLimit),
    {"kprx4160_calcUpperLimit_Q",
     [](ViSession vi, UutRecord& uut) {
         return kprx4160_calcUpperLimit_Q(vi, &uut.calcUpperLimit);
     }},
    &UutRecord::calcUpperLimit,
    AfterLastReading::NoQuery,
    {Comparison::Exact, 0,
     "CALC:HI query query does not match set value \n Set Value = %s \n Query response = %s",
     "CALC:HI Error"},
    refreshCalc};

constexpr ValueOrLastReading kLowerLimit{
    "setCalcLoLim",
    PANEL_LOWER_LIMIT,
    PANEL_LOWER_LAST,
    RX_NAMED_CALL(kprx4160_calcLowerLimit),
    {"kprx4160_calcLowerLimit_Q",
     [](ViSession vi, UutRecord& uut) {
         return kprx4160_calcLowerLimit_Q(vi, &uut.calcLowerLimit);
     }},
    &UutRecord::calcLowerLimit,
    AfterLastReading::NoQuery,
    {Comparison::Exact, 0,
     "CALC:LO query query does not match set value \n Set Value = %s \n Query response = %s",
     "CALC:LO Error"},
    refreshCalc};

// The driver returns factor and offset in one call, so reading back either setting updates both
// fields of the record.
ViStatus queryMathFactorAndOffset(ViSession vi, UutRecord& uut) {
    return kprx4160_mathFactorOffset_Q(vi, &uut.mathFactor, &uut.mathOffset);
}

constexpr ValueOrLastReading kMathFactor{
    "setMathFactor",
    PANEL_MATH_FACTOR,
    PANEL_MATH_FACTOR_LAST,
    RX_NAMED_CALL(kprx4160_mathFactor),
    {"kprx4160_mathFactorOffset_Q", queryMathFactorAndOffset},
    &UutRecord::mathFactor,
    AfterLastReading::Query,
    {Comparison::Exact, 0,
     "Math Factor query does not match set value \n Set Value = %s \n Query response = %s",
     "Math Factor Error"},
    refreshMain};

// Shares its query with the factor; the field pointer alone decides which of the two values is
// compared and redrawn.
constexpr ValueOrLastReading kMathOffset{
    "setMathOffset",
    PANEL_MATH_OFFSET,
    PANEL_MATH_OFFSET_LAST,
    RX_NAMED_CALL(kprx4160_mathOffset),
    {"kprx4160_mathFactorOffset_Q", queryMathFactorAndOffset},
    &UutRecord::mathOffset,
    AfterLastReading::Query,
    {Comparison::Exact, 0,
     "Math Offset query does not match set value \n Set Value = %s \n Query response = %s",
     "Math Offset Error"},
    refreshMain};

// After a failure the value control goes back to what the instrument holds, read without a
// second popup.
int redrawFromInstrument(const ValueOrLastReading& setting, int panel, UutRecord& uut) {
    // The status is dropped on purpose, since the first failure has already been reported. If this
    // query fails too, the control shows whatever the field holds.
    setting.query.function(uut.instrHndl, uut);
    SetCtrlVal(panel, setting.valueControl, uut.*setting.field);
    return 0;
}

// Writes, reads back, compares, then refreshes; a failed write or query leaves early through
// redrawFromInstrument and skips the refresh. For example, 2.5 typed as the math factor goes out
// with useLast 0, the query fills mathFactor and mathOffset, and 2.5 is compared with mathFactor.
int applyValueOrLastReading(const ValueOrLastReading& setting, int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin(setting.origin);
    const ViBoolean useLast = control == setting.lastReadingButton ? 1 : 0;
    // The value comes from the value control whichever of the two was used; with the last
    // reading the driver sends "LAST" and ignores it.
    ViReal64 value = 0.0;
    GetCtrlVal(panel, setting.valueControl, &value);
    UutRecord* uut = currentRecord();
    // With no current record nothing is sent, and the control keeps what the operator entered.
    if (uut == nullptr) return 0;

    if (namedCallFailed(setting.setter, uut->instrHndl, useLast, value))
        return redrawFromInstrument(setting, panel, *uut);
    // Skipped only for a last-reading press on one of the two limits; a typed value is read back
    // whatever the table says.
    if (useLast == 0 || setting.afterLastReading != AfterLastReading::NoQuery) {
        // The query takes a record, so its name is set by hand before the call. Passing it through
        // "%s" keeps it from being read as a format.
        setDriverFunctionCalled("%s", setting.query.name);
        if (callFailed(uut->instrHndl, setting.query.function(uut->instrHndl, *uut)))
            return redrawFromInstrument(setting, panel, *uut);
        // After a last-reading press `value` is just what the control happened to show, so
        // comparing it would report a false mismatch.
        if (useLast == 0) {
            checkReal(setting.check, value, uut->*setting.field);
        } else if (setting.afterLastReading == AfterLastReading::QueryAndShow) {
            // The control shows the offset the instrument took from its reading.
            SetCtrlVal(panel, setting.valueControl, uut->*setting.field);
        }
    }
    // Also reached after a mismatch, because the result of the check does not steer the flow.
    setting.refresh(*uut);
    return 0;
}

// Clamps before narrowing, so a non-zero reply stays non-zero: 65536 becomes 32767, where a bare
// cast would give 0 and turn the switch off.
ViInt16 noReadFrom(const char* reply) {
    return static_cast<ViInt16>(std::clamp<ViInt32>(replyAsInteger(reply), INT16_MIN, INT16_MAX));
}

}  // namespace

int setCalcState(int panel, int control, int event, void*, int, int) {
    return applySetting(kCalcState, panel, control, event);
}

int setCalcFunc(int panel, int control, int event, void*, int, int) {
    return applySetting(kCalcFunction, panel, control, event);
}

int setCalcNull(int panel, int control, int event, void*, int, int) {
    return applyValueOrLastReading(kNullOffset, panel, control, event);
}

int setCalcHiLim(int panel, int control, int event, void*, int, int) {
    return applyValueOrLastReading(kUpperLimit, panel, control, event);
}

int setCalcLoLim(int panel, int control, int event, void*, int, int) {
    return applyValueOrLastReading(kLowerLimit, panel, control, event);
}

int setLimHiTTLT(int panel, int control, int event, void*, int, int) {
    return applySetting(kUpperLimitLine, panel, control, event);
}

int setLimLoTTLT(int panel, int control, int event, void*, int, int) {
    return applySetting(kLowerLimitLine, panel, control, event);
}

// Sends the command and then its query; if the command fails, the query is not sent and the
// recovery branch runs at once.
int setCalcNoRead(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setCalcNoRead");
    ViInt16 value = 0;
    GetCtrlVal(panel, control, &value);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    // The value goes out as an unsigned 16-bit number.
    if (directCommandFailed(*uut, "CALC:NOR %d",
                            static_cast<int>(static_cast<std::uint16_t>(value))) ||
        directCommandFailed(*uut, "CALC:NOR?")) {
        // The switch goes back to what the instrument holds, read without a second popup.
        ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
        // Calls the driver directly with a local buffer, which avoids the reporting in
        // directCommandFailed. Positive status codes are warnings and count as success; on an
        // error the record keeps its earlier value.
        if (kprx4160_directIO(uut->instrHndl, "CALC:NOR?", reply) >= VI_SUCCESS)
            uut->calcNoRead = noReadFrom(reply);
        SetCtrlVal(panel, control, uut->calcNoRead != 0 ? 1 : 0);
        return 0;
    }
    // dioReply holds the answer to the query just sent, so it is parsed here before another direct
    // command is made.
    uut->calcNoRead = noReadFrom(dioReply);
    // A mismatch does not stop the callback; the switch is then set from the record, not from
    // `value`.
    checkWholeNumber(kNoReadCheck, value, uut->calcNoRead);
    // Nothing else on the panel shows the setting; the switch shows what the instrument holds.
    SetCtrlVal(panel, control, uut->calcNoRead != 0 ? 1 : 0);
    return 0;
}

int mathFuncOn(int panel, int control, int event, void*, int, int) {
    return applySetting(kMathState, panel, control, event);
}

int setMathFactor(int panel, int control, int event, void*, int, int) {
    return applyValueOrLastReading(kMathFactor, panel, control, event);
}

// A press on PANEL_MATH_OFFSET_LAST arrives here with that control's identifier, so useLast
// becomes 1 and the offset is read back without a comparison.
int setMathOffset(int panel, int control, int event, void*, int, int) {
    return applyValueOrLastReading(kMathOffset, panel, control, event);
}
