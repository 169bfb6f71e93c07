// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "api_support.h"
#include "controls/items_control.h"
#include "controls/textbox_control.h"
#include "userint.h"

using rxui::Control;
using rxui::ItemsControl;
using rxui::TextBoxControl;
using rxui::Value;

namespace {

// Gives access to the items of list-like controls and to the lines of text boxes. Pointer
// arguments are checked first, so a null one is reported even when the handles are wrong as well.
// Then withItems or withTextBox has rxui::withControl find the control, asks it for its items or
// text box side, and runs the caller's lambda on that. Values travel as rxui::Value, which holds a
// number or a text, and the getters unpack it into the caller's type.
template <typename Action>
int withItems(int panel, int control, const char* operation, Action action) {
    return rxui::withControl(panel, control, operation, [&](Control& c) {
        ItemsControl* items = c.asItems();
        return items != nullptr ? action(*items) : UIEWrongControlKind;
    });
}

// Counterpart of withItems for text boxes. A control whose asTextBox returns null gives
// UIEWrongControlKind, and the action is not run.
template <typename Action>
int withTextBox(int panel, int control, const char* operation, Action action) {
    return rxui::withControl(panel, control, operation, [&](Control& c) {
        TextBoxControl* box = c.asTextBox();
        return box != nullptr ? action(*box) : UIEWrongControlKind;
    });
}

// Shared end of the three InsertListItem overloads, which differ only in how they make the Value.
// The label is checked here, once for all of them.
int insertItem(int panel, int control, int index, const char* label, const Value& value) {
    if (label == nullptr) return rxui::fail(UIEBadArgument, "InsertListItem: null label");
    return withItems(panel, control, "InsertListItem",
                     [&](ItemsControl& items) { return items.insertItem(index, label, value); });
}

// Returns UIENoError for a usable text, so callers can test the result directly and return early
// on anything else. The null check must come before the text reaches the text box.
int textArgument(const char* operation, const char* text) {
    return text == nullptr ? rxui::fail(UIEBadArgument, std::string(operation) + ": null text")
                           : UIENoError;
}

}  // namespace

int InsertListItem(int panel, int control, int index, const char* label, int value) {
    // The braces widen the int to 64 bits, the integer type a Value is given here, without a
    // narrowing conversion.
    return insertItem(panel, control, index, label, std::int64_t{value});
}

int InsertListItem(int panel, int control, int index, const char* label, double value) {
    return insertItem(panel, control, index, label, value);
}

int InsertListItem(int panel, int control, int index, const char* label, const char* value) {
    // Checked before the std::string below is built, because building one from a null pointer is
    // undefined behaviour. With both value and label null, the value is therefore the one
    // reported.
    if (value == nullptr) return rxui::fail(UIEBadArgument, "InsertListItem: null value");
    return insertItem(panel, control, index, label, std::string(value));
}

int DeleteListItem(int panel, int control, int index, int count) {
    return withItems(panel, control, "DeleteListItem",
                     [&](ItemsControl& items) { return items.deleteItems(index, count); });
}

int ClearListCtrl(int panel, int control) {
    // Clearing is a deletion from index 0 with a count of -1, handled by the same deleteItems call
    // that DeleteListItem uses.
    return withItems(panel, control, "ClearListCtrl",
                     [](ItemsControl& items) { return items.deleteItems(0, -1); });
}

int GetNumListItems(int panel, int control, int* count) {
    if (count == nullptr)
        return rxui::fail(UIEBadArgument, "GetNumListItems: no variable to store into");
    return withItems(panel, control, "GetNumListItems", [&](ItemsControl& items) {
        *count = items.itemCount();
        return UIENoError;
    });
}

int SetCtrlIndex(int panel, int control, int index) {
    return withItems(panel, control, "SetCtrlIndex",
                     [&](ItemsControl& items) { return items.setIndex(index); });
}

int GetCtrlIndex(int panel, int control, int* index) {
    if (index == nullptr)
        return rxui::fail(UIEBadArgument, "GetCtrlIndex: no variable to store into");
    return withItems(panel, control, "GetCtrlIndex", [&](ItemsControl& items) {
        *index = items.index();
        return UIENoError;
    });
}

int GetLabelFromIndex(int panel, int control, int index, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetLabelFromIndex: no buffer");
    return withItems(panel, control, "GetLabelFromIndex", [&](ItemsControl& items) {
        std::string label;
        // The label goes into a local string first, so a failed lookup returns its error with the
        // caller's buffer untouched.
        if (const int error = items.labelAt(index, label); error != UIENoError) return error;
        return rxui::storeText(label, buffer, capacity);
    });
}

// Reads the item into a Value and leaves it to storeValue to fit it to an int. The overload for
// double works the same way, so the type of the caller's variable picks the conversion, not the
// type of the item.
int GetValueFromIndex(int panel, int control, int index, int* value) {
    if (value == nullptr)
        return rxui::fail(UIEBadArgument, "GetValueFromIndex: no variable to store into");
    return withItems(panel, control, "GetValueFromIndex", [&](ItemsControl& items) {
        Value item;
        if (const int error = items.valueAt(index, item); error != UIENoError) return error;
        return rxui::storeValue(item, value);
    });
}

int GetValueFromIndex(int panel, int control, int index, double* value) {
    if (value == nullptr)
        return rxui::fail(UIEBadArgument, "GetValueFromIndex: no variable to store into");
    return withItems(panel, control, "GetValueFromIndex", [&](ItemsControl& items) {
        Value item;
        if (const int error = items.valueAt(index, item); error != UIENoError) return error;
        return rxui::storeValue(item, value);
    });
}

int GetValueFromIndex(int panel, int control, int index, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetValueFromIndex: no buffer");
    return withItems(panel, control, "GetValueFromIndex", [&](ItemsControl& items) {
        Value item;
        if (const int error = items.valueAt(index, item); error != UIENoError) return error;
        // Only an item that holds a text can be read into a buffer. A numeric item is not
        // formatted: get_if returns null for it and the call gives UIETypeMismatch.
        const auto* text = std::get_if<std::string>(&item);
        return text != nullptr ? rxui::storeText(*text, buffer, capacity) : UIETypeMismatch;
    });
}

int ResetTextBox(int panel, int control, const char* text) {
    // An empty text passes this test; only a null pointer is refused.
    if (const int error = textArgument("ResetTextBox", text)) return error;
    return withTextBox(panel, control, "ResetTextBox",
                       [&](TextBoxControl& box) { return box.reset(text); });
}

int InsertTextBoxLine(int panel, int control, int index, const char* text) {
    if (const int error = textArgument("InsertTextBoxLine", text)) return error;
    // The index is passed on as given, so its valid range is decided by
    // TextBoxControl::insertLine, whose code becomes the result.
    return withTextBox(panel, control, "InsertTextBoxLine",
                       [&](TextBoxControl& box) { return box.insertLine(index, text); });
}

int ReplaceTextBoxLine(int panel, int control, int index, const char* text) {
    if (const int error = textArgument("ReplaceTextBoxLine", text)) return error;
    return withTextBox(panel, control, "ReplaceTextBoxLine",
                       [&](TextBoxControl& box) { return box.replaceLine(index, text); });
}

int DeleteTextBoxLine(int panel, int control, int index) {
    return withTextBox(panel, control, "DeleteTextBoxLine",
                       [&](TextBoxControl& box) { return box.deleteLine(index); });
}

int GetNumTextBoxLines(int panel, int control, int* count) {
    if (count == nullptr)
        return rxui::fail(UIEBadArgument, "GetNumTextBoxLines: no variable to store into");
    return withTextBox(panel, control, "GetNumTextBoxLines", [&](TextBoxControl& box) {
        *count = box.lineCount();
        return UIENoError;
    });
}

int GetTextBoxLine(int panel, int control, int index, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetTextBoxLine: no buffer");
    return withTextBox(panel, control, "GetTextBoxLine", [&](TextBoxControl& box) {
        std::string line;
        // As with list labels, the line is fetched into a local string, so the buffer is written
        // only once the index has proved valid.
        if (const int error = box.lineAt(index, line); error != UIENoError) return error;
        return rxui::storeText(line, buffer, capacity);
    });
}
