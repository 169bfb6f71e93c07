// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// One control of a loaded panel: its widgets (an optional caption beside the field), its value
// in its declared data type, its attributes, and the events it raises when the operator acts.
// Each kind of control is a subclass in controls/.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <string>
#include <variant>
#include <vector>

#include "resource_model.h"
#include "userint.h"
#include "value.h"

namespace rxui {

class Container;
class ItemsControl;
class Panel;
class TextBoxControl;

using AttrValue = std::variant<int, double, std::string>;

class Control : public QObject {
    Q_OBJECT

  public:
    Control(Panel& panel, const ControlSpec& spec);

    int id() const { return spec_.id; }
    ControlKind kind() const { return spec_.kind; }
    DataType type() const { return spec_.type; }
    const std::string& constant() const { return spec_.constant; }
    Panel& panel() const { return panel_; }
    CtrlCallbackPtr callback() const { return callback_; }
    void setCallback(CtrlCallbackPtr callback) { callback_ = callback; }

    // The caption (null for kinds that carry their text themselves) and the field widget.
    QLabel* caption() const { return caption_; }
    QWidget* field() const { return field_; }
    // The widget that takes the input focus and the operator's input.
    QWidget* inputWidget() const { return input_ != nullptr ? input_.data() : field_.data(); }

    // Sets the value the program gives; never raises an event. `value` in any number or text form.
    int setValue(const Value& value);
    int value(Value& out) const;

    int setAttribute(int attribute, const AttrValue& value);
    int attribute(int attribute, AttrValue& out) const;

    bool shown() const { return shown_; }
    void addContainer(Container* container) { containers_.push_back(container); }
    void giveFocus();
    // The ring or list behind the control, or the text box; null for other kinds.
    virtual ItemsControl* asItems() { return nullptr; }
    virtual TextBoxControl* asTextBox() { return nullptr; }

    // The look the resource file declared, once the widgets exist.
    void applySpec();

  protected:
    // Puts a value already converted to type() on the screen, and reads it back.
    virtual int show(const Value& value) = 0;
    virtual int read(Value& out) const = 0;
    // Kind-specific attributes; UIEBadAttribute when the kind has no such attribute.
    virtual int setKindAttribute(int attribute, const AttrValue& value);
    virtual int kindAttribute(int attribute, AttrValue& out) const;
    virtual void setLabelText(const std::string& text);
    virtual std::string labelText() const;
    virtual void setIndicator(bool indicator);

    void setWidgets(QLabel* caption, QWidget* field, QWidget* input = nullptr);
    // Events from the operator's hand, raised by the subclasses.
    void operatorChanged();
    void operatorCommitted();
    // Guards program changes of a widget so that its signals raise nothing.
    struct ProgramChange {
        explicit ProgramChange(Control& c) : control(c), previous(c.programChange_) {
            c.programChange_ = true;
        }
        ~ProgramChange() { control.programChange_ = previous; }
        Control& control;
        bool previous;
    };
    bool programChange() const { return programChange_; }

    // Events of the input widget, for the kinds that act on keys or on leaving; true when used up.
    virtual bool inputEvent(QEvent* event);

    ControlSpec spec_;

  private:
    bool eventFilter(QObject* watched, QEvent* event) final;
    void setShown(bool shown);
    void setDimmed(bool dimmed);
    void setTextColor(int rgb);

    Panel& panel_;
    CtrlCallbackPtr callback_ = nullptr;
    QPointer<QLabel> caption_;
    QPointer<QWidget> field_;
    QPointer<QWidget> input_;
    std::vector<Container*> containers_;
    bool shown_ = true;
    bool dimmed_ = false;
    bool programChange_ = false;
    int textColor_ = -1;
};

}  // namespace rxui
