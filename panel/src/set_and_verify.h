// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// How every control that changes a setting works: the setting is written to the current
// instrument through the driver, read straight back into the instrument's record and compared
// with what was asked for. A difference is shown in a message box titled after the setting; it
// is not a failure, and the panel is then redrawn from a fresh read-back of the instrument. A
// failing driver call is reported with errorPopup and ends the callback without any redraw.

#include <span>
#include <type_traits>

#include <kprx4160.h>
#include <userint.h>

#include "error_channel.h"
#include "function_family.h"
#include "instrument_table.h"
#include "uut_record.h"

// A row that names no control reads the control its callback was called for.
inline constexpr int kCallingControl = 0;

// Range, aperture and integration time read back within this of the value written match it.
inline constexpr double kSettingTolerance = 2e-10;

enum class Comparison {
    Integer,  // equal as whole numbers
    Exact,    // equal as reals
    Within,   // set - tolerance <= queried <= set + tolerance
};

// How a read-back is judged, and what the operator is told when it differs: the text takes the
// value written first and the value read back second ("%d" for whole numbers, "%s" for reals,
// which are written with six decimals, or with as many more digits as it takes to tell them
// apart).
struct ReadBackCheck {
    Comparison comparison;
    double tolerance;
    const char* mismatchText;
    const char* title;
};

// Shows `check`'s box when `queried` does not match `set`.
void checkWholeNumber(const ReadBackCheck& check, int set, int queried);
void checkReal(const ReadBackCheck& check, double set, double queried);

template <typename Value, typename Field>
void checkReadBack(const ReadBackCheck& check, Value set, Field queried) {
    if constexpr (std::is_floating_point_v<Value>) {
        checkReal(check, set, queried);
    } else {
        checkWholeNumber(check, static_cast<int>(set), static_cast<int>(queried));
    }
}

// The message box of a mismatch, its text formatted into a buffer of 512 characters.
void showMismatch(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));

// For a setting the instrument holds in steps: the legal value nearest to `requested`; but when
// that is the `present` one while `requested` differs from it (a spin arrow's small step, a
// value typed between two), the next legal value in that direction, so that every step moves.
// `legal` is in increasing order.
double chooseLegalValue(double requested, double present, std::span<const double> legal);

// Puts the legal value chosen for what `control` holds back into it, for the callback to send.
void snapControlToLegal(int panel, int control, double present, std::span<const double> legal);

// What a control redraws after its read-back, for the record it changed.
using PanelRefresh = void (*)(UutRecord& uut);

// queryDMM, then updatePanel with 1.
void refreshMain(UutRecord& uut);
// queryDMMcalc, then updateCalcDisplay.
void refreshCalc(UutRecord& uut);

// A control whose one value is written with `setter` and read back with `query` into `field` of
// the record. Integer settings are read from their control as 16-bit values (and widened where
// the driver takes more), real settings as reals.
template <typename Value, typename Field = Value>
struct VerifiedSetting {
    const char* origin;
    int control;  // kCallingControl, or the control of the calling panel to read
    DriverCall<ViStatus (*)(ViSession, Value)> setter;
    DriverCall<ViStatus (*)(ViSession, Value*)> query;
    Field UutRecord::*field;
    ReadBackCheck check;
    PanelRefresh refresh;  // nullptr: nothing is redrawn
};

template <typename Value>
using ControlValue = std::conditional_t<std::is_floating_point_v<Value>, ViReal64, ViInt16>;

// Where a query stores into a record field: straight in, or, for the 16-bit on/off fields that
// the driver's ViBoolean queries fill, through its unsigned view.
template <typename Value, typename Field>
Value* queryTarget(Field& field) {
    if constexpr (std::is_same_v<Value, Field>) {
        return &field;
    } else {
        return asBoolean(field);
    }
}

// Shows a record value in a control, whole numbers as int and reals as double.
template <typename Field>
void showValue(int panel, int control, const Field& value) {
    if constexpr (std::is_floating_point_v<Field>) {
        SetCtrlVal(panel, control, static_cast<double>(value));
    } else {
        SetCtrlVal(panel, control, static_cast<int>(value));
    }
}

// After a failure the control goes back to what the instrument holds: the setting is read again
// without a second popup (a failed read keeps the value the record had) and shown.
template <typename Value, typename Field>
void redrawFromInstrument(const VerifiedSetting<Value, Field>& setting, int panel, int control,
                          UutRecord& uut) {
    Field& field = uut.*setting.field;
    setting.query.function(uut.instrHndl, queryTarget<Value>(field));
    showValue(panel, control, field);
}

// The whole pattern for one control; the result of every control callback.
template <typename Value, typename Field>
int applySetting(const VerifiedSetting<Value, Field>& setting, int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin(setting.origin);
    ControlValue<Value> read{};
    GetCtrlVal(panel, setting.control == kCallingControl ? control : setting.control, &read);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    const Value value = static_cast<Value>(read);
    const ViSession vi = uut->instrHndl;
    const int shownIn = setting.control == kCallingControl ? control : setting.control;
    if (namedCallFailed(setting.setter, vi, value) ||
        namedCallFailed(setting.query, vi, queryTarget<Value>(uut->*setting.field))) {
        redrawFromInstrument(setting, panel, shownIn, *uut);
        return 0;
    }
    Field& field = uut->*setting.field;
    checkReadBack(setting.check, value, field);
    if (setting.refresh != nullptr) setting.refresh(*uut);
    return 0;
}
