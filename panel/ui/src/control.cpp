// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "control.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "container.h"
#include "dispatcher.h"
#include "look.h"
#include "panel.h"

namespace rxui {

// Holds what all control kinds share: values, attributes, visibility, focus and events, with the
// subclass supplying show and read. A subclass builds its widgets, hands them to setWidgets, and
// applySpec then applies the declared state. Program changes run under a ProgramChange guard,
// which keeps the widget's own signals from being raised as operator events. The control is a
// QObject child of its panel, which therefore deletes it.
Control::Control(Panel& panel, const ControlSpec& spec)
    : QObject(&panel), spec_(spec), panel_(panel) {}

// The caption and input may be null, but the field must exist.
void Control::setWidgets(QLabel* caption, QWidget* field, QWidget* input) {
    caption_ = caption;
    field_ = field;
    input_ = input;
    for (QWidget* w : {static_cast<QWidget*>(caption), field}) {
        if (w == nullptr) continue;
        // A hidden control keeps its place, so that nothing around it moves.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    if (caption != nullptr) {
        caption->setTextFormat(Qt::PlainText);
        caption->setText(QString::fromStdString(spec_.label));
    }
    field->setObjectName(QString::fromStdString(spec_.constant));
    // Needs input_ and field_ already set, since inputWidget() falls back to the field.
    // eventFilter later compares against the same widget.
    inputWidget()->installEventFilter(this);
}

void Control::applySpec() {
    if (!spec_.tip.empty()) {
        const QString tip = QString::fromStdString(spec_.tip);
        field_->setToolTip(tip);
        if (caption_) caption_->setToolTip(tip);
    }
    if (spec_.indicator) setIndicator(true);
    // Goes through setValue, so the default is converted to the declared type and raises no event.
    if (spec_.defaultValue) setValue(*spec_.defaultValue);
    if (spec_.dimmed) setDimmed(true);
    if (!spec_.visible) setShown(false);
}

// Converts into a local value before touching the widget, so input that cannot be converted leaves
// the screen as it was. The result of show is passed on, since a kind may still refuse a converted
// value, as a toggle does for one that is neither its off nor its on value.
int Control::setValue(const Value& value) {
    if (kind() == ControlKind::Button) return UIEWrongControlKind;
    Value converted;
    if (const int error = toControlType(type(), value, converted); error != UIENoError)
        return error;
    // Lives until show has returned, then restores the earlier flag, so nested guards do not end
    // the outer one early.
    ProgramChange guard(*this);
    return show(converted);
}

int Control::value(Value& out) const {
    if (kind() == ControlKind::Button) return UIEWrongControlKind;
    return read(out);
}

namespace {

// Accepts only the int alternative: a double such as 1.0 is refused, not rounded.
bool asInt(const AttrValue& value, int& out) {
    if (const int* i = std::get_if<int>(&value)) {
        out = *i;
        return true;
    }
    return false;
}

bool indicatorCapable(ControlKind kind) {
    return kind == ControlKind::Numeric || kind == ControlKind::String ||
           kind == ControlKind::TextBox || kind == ControlKind::Switch || kind == ControlKind::Ring;
}

}  // namespace

int Control::setAttribute(int attribute, const AttrValue& value) {
    int whole = 0;
    switch (attribute) {
        case ATTR_DIMMED:
            if (!asInt(value, whole)) return UIEBadAttribute;
            setDimmed(whole != 0);
            return UIENoError;
        case ATTR_VISIBLE:
            if (!asInt(value, whole)) return UIEBadAttribute;
            setShown(whole != 0);
            return UIENoError;
        case ATTR_LABEL_TEXT:
            if (!std::holds_alternative<std::string>(value)) return UIEBadAttribute;
            setLabelText(std::get<std::string>(value));
            return UIENoError;
        case ATTR_TEXT_COLOR:
            // Colours run from 0 to 0xFFFFFF, which leaves -1 free to mean that none was set.
            if (!asInt(value, whole) || whole < 0 || whole > 0xFFFFFF) return UIEBadAttribute;
            setTextColor(whole);
            return UIENoError;
        case ATTR_CTRL_MODE:
            if (!asInt(value, whole) || (whole != VAL_HOT && whole != VAL_INDICATOR) ||
                !indicatorCapable(kind())) {
                return UIEBadAttribute;
            }
            // Stored in the spec as well, because attribute() reads the mode back from there.
            spec_.indicator = whole == VAL_INDICATOR;
            setIndicator(spec_.indicator);
            return UIENoError;
        // The data type can be read but not changed.
        case ATTR_DATA_TYPE: return UIEBadAttribute;
        default: return setKindAttribute(attribute, value);
    }
}

int Control::attribute(int attribute, AttrValue& out) const {
    switch (attribute) {
        case ATTR_DIMMED: out = dimmed_ ? 1 : 0; return UIENoError;
        case ATTR_VISIBLE: out = shown_ ? 1 : 0; return UIENoError;
        case ATTR_LABEL_TEXT: out = labelText(); return UIENoError;
        // A colour that was never set reads back as 0.
        case ATTR_TEXT_COLOR: out = textColor_ < 0 ? 0 : textColor_; return UIENoError;
        case ATTR_CTRL_MODE: out = spec_.indicator ? VAL_INDICATOR : VAL_HOT; return UIENoError;
        case ATTR_DATA_TYPE: out = dataTypeCode(type()); return UIENoError;
        default: return kindAttribute(attribute, out);
    }
}

// The end of the chain for attributes no kind knows; subclass overrides pass on what they do not
// handle.
int Control::setKindAttribute(int, const AttrValue&) { return UIEBadAttribute; }

int Control::kindAttribute(int, AttrValue&) const { return UIEBadAttribute; }

// The text is kept in the spec, so labelText can answer for kinds without a caption too.
void Control::setLabelText(const std::string& text) {
    spec_.label = text;
    if (caption_) caption_->setText(QString::fromStdString(text));
}

std::string Control::labelText() const { return spec_.label; }

void Control::setIndicator(bool) {}

void Control::setShown(bool shown) {
    if (shown == shown_) return;
    // Must be updated before the containers refresh, because they choose their page by asking
    // shown().
    shown_ = shown;
    if (caption_) caption_->setVisible(shown);
    if (field_) field_->setVisible(shown);
    for (Container* container : containers_) container->refresh();
}

void Control::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    if (caption_) caption_->setEnabled(!dimmed);
    if (field_) field_->setEnabled(!dimmed);
}

void Control::setTextColor(int rgb) {
    textColor_ = rgb;
    if (field_) setForeground(*field_, rgb);
}

void Control::giveFocus() {
    QWidget* w = inputWidget();
    if (w == nullptr) return;
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // first.
    if (QWidget* window = w->window()) window->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

// Subclasses call this from their widget signals; a change made under the guard stops here.
void Control::operatorChanged() {
    if (!programChange_) raiseControlEvent(*this, EVENT_VAL_CHANGED);
}

void Control::operatorCommitted() {
    if (!programChange_) raiseControlEvent(*this, EVENT_COMMIT);
}

bool Control::inputEvent(QEvent*) { return false; }

bool Control::eventFilter(QObject* watched, QEvent* event) {
    // While its panel is being destroyed a widget still sends events, from a half-destroyed object.
    if (panel_.discarded() || watched != inputWidget() || programChange_) return false;
    // The kind sees the event first. Returning true consumes it, so neither the focus events below
    // nor the widget itself get it.
    if (inputEvent(event)) return true;
    if (event->type() == QEvent::FocusIn) raiseControlEvent(*this, EVENT_GOT_FOCUS);
    if (event->type() == QEvent::FocusOut) raiseControlEvent(*this, EVENT_LOST_FOCUS);
    return false;
}

}  // namespace rxui
