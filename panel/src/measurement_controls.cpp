// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "measurement_controls.h"

#include <Rxpanel.h>

#include "set_and_verify.h"

namespace {

constexpr double kAutoRangeValue = -1.0;

constexpr ReadBackCheck kRangeCheck{
    Comparison::Within, kSettingTolerance,
    "Range query does not match set value \n Set Value = %s \n Query response = %s", "Range Error"};
constexpr ReadBackCheck kAutoRangeCheck{
    Comparison::Integer, 0,
    "Auto Range query does not match set value \n Set Value = %d \n Query response = %d",
    "Auto Range Error"};

constexpr VerifiedSetting<ViInt16> kFunction{
    "setFunction",
    PANEL_FUNCTION,
    RX_NAMED_CALL(kprx4160_func),
    RX_NAMED_CALL(kprx4160_func_Q),
    &UutRecord::function,
    {Comparison::Integer, 0,
     "Function query does not match set value \n Set Value = %d \n Query response = %d",
     "Function Error"},
    refreshMain};

constexpr VerifiedSetting<ViInt16> kChannel{
    "setChan",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_inputSour),
    RX_NAMED_CALL(kprx4160_inputSour_Q),
    &UutRecord::inputSource,
    {Comparison::Integer, 0,
     "Channel query does not match set value \n Set Value = %d \n Query response = %d",
     "Channel Error"},
    refreshMain};

constexpr VerifiedSetting<ViInt16> kReadType{
    "setReadType",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_traceMode),
    RX_NAMED_CALL(kprx4160_traceMode_Q),
    &UutRecord::traceFeed,
    {Comparison::Integer, 0,
     "Trace Feed query does not match set value.  \n Set Value = %d \n Queried value = %d",
     "Trace Feed error"},
    refreshMain};

constexpr VerifiedSetting<ViReal64> kBandwidth{"setBwDetect",
                                               kCallingControl,
                                               RX_NAMED_CALL(kprx4160_bandDet),
                                               RX_NAMED_CALL(kprx4160_bandDet_Q),
                                               &UutRecord::bandDet,
                                               {Comparison::Exact, 0,
                                                "Bandwidth Detect query query does not match set "
                                                "value \n Set Value = %s \n Query response = %s",
                                                "Bandwidth Detect Error"},
                                               refreshMain};

// Aperture and integration time: written with the driver functions of the present measurement
// function, as the function family names them.
// The apertures the instrument holds at 60 Hz and at any other line frequency, and its
// integration times in power-line cycles.
constexpr double kApertures60Hz[] = {0.0005, 0.001666667, 0.01666667, 0.1666667, 1.666667};
constexpr double kApertures50Hz[] = {0.0005, 0.002, 0.02, 0.2, 2.0};
constexpr double kNplcs[] = {0.03, 0.1, 1, 10, 100};
constexpr int kSixtyHertz = 60;

std::span<const double> legalApertures(const UutRecord& uut) {
    if (uut.calLfr == kSixtyHertz) return kApertures60Hz;
    return kApertures50Hz;
}

std::span<const double> legalNplcs(const UutRecord&) { return kNplcs; }

struct IntegrationSetting {
    const char* origin;
    std::span<const double> (*legalValues)(const UutRecord& uut);
    DriverCall<RealSetter> FunctionFamily::*setter;
    DriverCall<RealQuery> FunctionFamily::*query;
    ViReal64 UutRecord::*field;
    ReadBackCheck check;
};

constexpr IntegrationSetting kAperture{
    "setAperture",
    legalApertures,
    &FunctionFamily::apertureSet,
    &FunctionFamily::apertureQuery,
    &UutRecord::aperture,
    {Comparison::Within, kSettingTolerance,
     "Aperture query does not match set value \n Set Value = %s \n Query response = %s",
     "Aperture Error"}};

constexpr IntegrationSetting kNplc{
    "setNPLC",
    legalNplcs,
    &FunctionFamily::nplcSet,
    &FunctionFamily::nplcQuery,
    &UutRecord::nplc,
    {Comparison::Within, kSettingTolerance,
     "NPLC query does not match set value \n Set Value = %s \n Query response = %s", "NPLC Error"}};

int applyIntegrationSetting(const IntegrationSetting& setting, int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin(setting.origin);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    // The instrument holds a few values only; a value between them is taken as a step to one.
    snapControlToLegal(panel, control, uut->*setting.field, setting.legalValues(*uut));
    ViReal64 value = 0.0;
    GetCtrlVal(panel, control, &value);
    // The function is taken from the record before the call, so that the setting goes to the
    // function the instrument is in.
    const FunctionFamily* family = functionFamily(uut->function);
    if (family == nullptr) return 0;

    ViReal64& field = uut->*setting.field;
    if (namedCallFailed(family->*setting.setter, uut->instrHndl, value) ||
        namedCallFailed(family->*setting.query, uut->instrHndl, &field)) {
        // The control goes back to what the instrument holds, read without a second popup.
        (family->*setting.query).function(uut->instrHndl, &field);
        SetCtrlVal(panel, control, field);
        return 0;
    }
    checkReal(setting.check, value, uut->*setting.field);
    refreshMain(*uut);
    return 0;
}

}  // namespace

int setFunction(int panel, int control, int event, void*, int, int) {
    return applySetting(kFunction, panel, control, event);
}

int setRange(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setRange");
    ViReal64 value = 0.0;
    GetCtrlVal(panel, PANEL_RANGE, &value);
    const ViBoolean autoRange = value == kAutoRangeValue ? 1 : 0;
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    const FunctionFamily* family = functionFamily(uut->function);
    if (family == nullptr) return 0;

    // With automatic ranging the driver ignores the value.
    if (namedCallFailed(family->rangeSet, uut->instrHndl, autoRange, value) ||
        namedCallFailed(family->rangeQuery, uut->instrHndl, asBoolean(uut->autoRange),
                        &uut->range)) {
        family->rangeQuery.function(uut->instrHndl, asBoolean(uut->autoRange), &uut->range);
        SetCtrlVal(panel, PANEL_RANGE, uut->autoRange == 1 ? kAutoRangeValue : uut->range);
        return 0;
    }
    // Both can show: a fixed range asked for while the instrument stays in automatic ranging
    // and reports another range.
    if (autoRange == 0) checkReal(kRangeCheck, value, uut->range);
    checkWholeNumber(kAutoRangeCheck, autoRange, uut->autoRange);
    refreshMain(*uut);
    return 0;
}

int setAperture(int panel, int control, int event, void*, int, int) {
    return applyIntegrationSetting(kAperture, panel, control, event);
}

int setNPLC(int panel, int control, int event, void*, int, int) {
    return applyIntegrationSetting(kNplc, panel, control, event);
}

int setChan(int panel, int control, int event, void*, int, int) {
    return applySetting(kChannel, panel, control, event);
}

int setReadType(int panel, int control, int event, void*, int, int) {
    if (event == EVENT_COMMIT) {
        // Kept even when the driver call fails: the display selects the ring item by it and the
        // acquisition chooses its way of reading by it.
        int index = 0;
        UutRecord* uut = currentRecord();
        if (uut != nullptr && GetCtrlIndex(panel, control, &index) >= 0)
            uut->traceFeedIndex = index;
    }
    return applySetting(kReadType, panel, control, event);
}

int setBwDetect(int panel, int control, int event, void*, int, int) {
    return applySetting(kBandwidth, panel, control, event);
}
