// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QWidget>

#include "api_support.h"
#include "userint.h"

using rxui::AttrValue;
using rxui::Control;
using rxui::Value;
using rxui::withControl;

namespace {

// Reads and writes the values, attributes and keyboard focus of panel controls through plain
// functions that return a status or a number. The overloads turn the caller's C type into a Value
// or AttrValue variant, or take it out of one again. Pointers are checked before the control is
// looked up; the work then runs in a lambda that withControl receives together with the panel, the
// control and the function name used for reporting. A non-zero code from the control itself is
// passed back through that lambda.
int setValue(int panel, int control, const Value& value) {
    return withControl(panel, control, "SetCtrlVal", [&](Control& c) { return c.setValue(value); });
}

// One body serves the int, short, unsigned short and double overloads; the type of `out` selects
// the conversion in storeValue. If the control cannot give its value, `out` is left untouched.
template <typename T>
int getValue(int panel, int control, T* out) {
    if (out == nullptr) return rxui::fail(UIEBadArgument, "GetCtrlVal: no variable to store into");
    return withControl(panel, control, "GetCtrlVal", [&](Control& c) {
        Value value;
        if (const int error = c.value(value); error != UIENoError) return error;
        return rxui::storeValue(value, out);
    });
}

// The caller's overload decides which alternative the variant holds: 1 arrives as an int, 1.0 as a
// double.
int setAttribute(int panel, int control, int attribute, const AttrValue& value) {
    return withControl(panel, control, "SetCtrlAttribute",
                       [&](Control& c) { return c.setAttribute(attribute, value); });
}

}  // namespace

int SetCtrlVal(int panel, int control, int value) {
    // Whole numbers travel as 64-bit values inside Value; the braces permit only a conversion that
    // cannot lose anything.
    return setValue(panel, control, std::int64_t{value});
}

int SetCtrlVal(int panel, int control, double value) { return setValue(panel, control, value); }

int SetCtrlVal(int panel, int control, const char* value) {
    // Must come before the std::string is built, because constructing one from a null pointer is
    // undefined.
    if (value == nullptr) return rxui::fail(UIEBadArgument, "SetCtrlVal: null text");
    return setValue(panel, control, std::string(value));
}

int GetCtrlVal(int panel, int control, int* value) { return getValue(panel, control, value); }
int GetCtrlVal(int panel, int control, short* value) { return getValue(panel, control, value); }
int GetCtrlVal(int panel, int control, unsigned short* value) {
    return getValue(panel, control, value);
}
int GetCtrlVal(int panel, int control, double* value) { return getValue(panel, control, value); }

int GetCtrlVal(int panel, int control, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetCtrlVal: no buffer");
    return withControl(panel, control, "GetCtrlVal", [&](Control& c) {
        Value value;
        if (const int error = c.value(value); error != UIENoError) return error;
        const auto* text = std::get_if<std::string>(&value);
        // A control holding a number is not formatted into text: the call gives UIETypeMismatch
        // and leaves the buffer as it was.
        if (text == nullptr) return UIETypeMismatch;
        return rxui::storeText(*text, buffer, capacity);
    });
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    return setAttribute(panel, control, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    return setAttribute(panel, control, attribute, value);
}

int SetCtrlAttribute(int panel, int control, int attribute, const char* value) {
    if (value == nullptr) return rxui::fail(UIEBadArgument, "SetCtrlAttribute: null text");
    return setAttribute(panel, control, attribute, std::string(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    if (value == nullptr)
        return rxui::fail(UIEBadArgument, "GetCtrlAttribute: no variable to store into");
    return withControl(panel, control, "GetCtrlAttribute", [&](Control& c) {
        AttrValue out;
        if (const int error = c.attribute(attribute, out); error != UIENoError) return error;
        const int* whole = std::get_if<int>(&out);
        // A real attribute is refused here, not rounded: 2.5 gives UIEBadAttribute and `*value`
        // keeps its old content.
        if (whole == nullptr) return UIEBadAttribute;
        *value = *whole;
        return UIENoError;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
    if (value == nullptr)
        return rxui::fail(UIEBadArgument, "GetCtrlAttribute: no variable to store into");
    return withControl(panel, control, "GetCtrlAttribute", [&](Control& c) {
        AttrValue out;
        if (const int error = c.attribute(attribute, out); error != UIENoError) return error;
        // More lenient than the int overload: a whole attribute of 3 is stored as 3.0, and only an
        // attribute that is neither kind is refused.
        if (const double* real = std::get_if<double>(&out)) {
            *value = *real;
        } else if (const int* whole = std::get_if<int>(&out)) {
            *value = *whole;
        } else {
            return UIEBadAttribute;
        }
        return UIENoError;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetCtrlAttribute: no buffer");
    return withControl(panel, control, "GetCtrlAttribute", [&](Control& c) {
        AttrValue out;
        if (const int error = c.attribute(attribute, out); error != UIENoError) return error;
        const auto* text = std::get_if<std::string>(&out);
        // Numeric attributes are not converted to text; the buffer stays unchanged.
        if (text == nullptr) return UIEBadAttribute;
        return rxui::storeText(*text, buffer, capacity);
    });
}

int SetActiveCtrl(int panel, int control) {
    return withControl(panel, control, "SetActiveCtrl", [](Control& c) {
        // giveFocus has no result to check here, so once the control is found the call reports
        // success.
        c.giveFocus();
        return UIENoError;
    });
}

int GetActiveCtrl(int panel) {
    return rxui::withPanel(panel, "GetActiveCtrl", [](rxui::Panel& p) {
        // The window's own focus child, which it keeps also while another window is active.
        const QWidget* focus = p.window() != nullptr ? p.window()->focusWidget() : nullptr;
        // Qt knows only the focused widget, so the controls are searched for the one that owns it.
        // The focus may sit on a child inside an input widget, so descendants count as well.
        for (const auto& [id, control] : p.controls()) {
            const QWidget* input = control->inputWidget();
            if (focus != nullptr && input != nullptr &&
                (focus == input || input->isAncestorOf(focus)))
                return id;
        }
        // Also the answer when the panel has no window or its focus lies outside the controls.
        return 0;
    });
}
