// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "controls/items_control.h"

#include <algorithm>

namespace rxui {

namespace {

// Bounds the items a program can pile into one ring.
constexpr int kMaxItems = 100000;

}  // namespace

// Keeps a vector of label and value items in step with a widget that subclasses reach through the
// view hooks. Insertion and deletion touch both at the same index, so a row number from the view
// can be used directly to look up its item. Reading goes from the selected row to the stored
// value, and showing a value searches the items for the row to select.
void ItemsControl::addDeclaredItems() {
    for (const ItemSpec& item : spec_.items) insertItem(-1, item.label, item.value);
}

int ItemsControl::insertItem(int index, const std::string& label, const Value& value) {
    if (index < -1 || index > itemCount()) return UIEIndexOutOfRange;
    if (itemCount() >= kMaxItems) return UIEValueOutOfRange;
    Value converted;
    // Conversion comes before any change, so a value that does not fit the control's type leaves
    // items and view as they were.
    if (const int error = toControlType(type(), value, converted); error != UIENoError)
        return error;
    const int at = index == -1 ? itemCount() : index;
    ProgramChange guard(*this);
    items_.insert(items_.begin() + at, ItemSpec{label, converted});
    viewInsert(at, QString::fromStdString(label));
    // The first item becomes the selection, so the control has a value to read at once.
    if (items_.size() == 1) viewSelect(0);
    return UIENoError;
}

int ItemsControl::deleteItems(int index, int count) {
    // Index 0 is accepted on an empty list, so clearing with (0, -1) succeeds with or without
    // items.
    if (index < 0 || (index >= itemCount() && !(index == 0 && itemCount() == 0)))
        return UIEIndexOutOfRange;
    if (count < -1) return UIEBadArgument;
    const int last = count == -1 ? itemCount() : std::min(itemCount(), index + count);
    ProgramChange guard(*this);
    // Going backwards keeps the lower indices valid: for index 1 and last 4, rows 3, 2 and 1 go in
    // turn.
    for (int i = last - 1; i >= index; --i) {
        viewRemove(i);
        items_.erase(items_.begin() + i);
    }
    return UIENoError;
}

int ItemsControl::setIndex(int index) {
    if (index < 0 || index >= itemCount()) return UIEIndexOutOfRange;
    ProgramChange guard(*this);
    viewSelect(index);
    return UIENoError;
}

int ItemsControl::index() const {
    if (items_.empty()) return -1;
    return viewSelected();
}

int ItemsControl::labelAt(int index, std::string& out) const {
    if (index < 0 || index >= itemCount()) return UIEIndexOutOfRange;
    out = items_[index].label;
    return UIENoError;
}

int ItemsControl::valueAt(int index, Value& out) const {
    if (index < 0 || index >= itemCount()) return UIEIndexOutOfRange;
    out = items_[index].value;
    return UIENoError;
}

int ItemsControl::show(const Value& value) {
    // With duplicate values the first match is selected; without a match the selection stays as it
    // was.
    for (int i = 0; i < itemCount(); ++i) {
        if (items_[i].value == value) {
            viewSelect(i);
            return UIENoError;
        }
    }
    return UIEValueNotInList;
}

int ItemsControl::read(Value& out) const {
    const int selected = index();
    if (selected < 0 || selected >= itemCount()) return UIEIndexOutOfRange;
    out = items_[selected].value;
    return UIENoError;
}

}  // namespace rxui
