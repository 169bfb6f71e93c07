// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What rings and list boxes share: items of a label and a value of the control's data type, one
// of them selected. The value of the control is the selected item's value.

#include <QString>
#include <string>
#include <vector>

#include "control.h"

namespace rxui {

class ItemsControl : public Control {
  public:
    ItemsControl(Panel& panel, const ControlSpec& spec) : Control(panel, spec) {}

    ItemsControl* asItems() override { return this; }

    int insertItem(int index, const std::string& label, const Value& value);
    int deleteItems(int index, int count);
    int itemCount() const { return static_cast<int>(items_.size()); }
    int setIndex(int index);
    int index() const;
    int labelAt(int index, std::string& out) const;
    int valueAt(int index, Value& out) const;

  protected:
    // Fills the view with the items of the resource declaration.
    void addDeclaredItems();

    int show(const Value& value) override;
    int read(Value& out) const override;

    virtual void viewInsert(int index, const QString& label) = 0;
    virtual void viewRemove(int index) = 0;
    virtual void viewSelect(int index) = 0;
    virtual int viewSelected() const = 0;

  private:
    std::vector<ItemSpec> items_;
};

}  // namespace rxui
