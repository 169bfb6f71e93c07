// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "controls/factory.h"

namespace rxui {

namespace {

// An on/off switch: a check box carrying its own label, or, with off_text and on_text, two
// side-by-side choices under a caption ("Input  [ A | B ]").
class SwitchControl : public Control {
  public:
    // An empty on_text selects the check box form. Exactly one of check_ and group_ is set here
    // and the other stays null, which is how the remaining methods tell the two forms apart.
    SwitchControl(Panel& panel, const ControlSpec& spec, QWidget* parent) : Control(panel, spec) {
        if (spec.onText.empty()) {
            check_ = new QCheckBox(QString::fromStdString(spec.label), parent);
            check_->setFocusPolicy(Qt::StrongFocus);
            setWidgets(nullptr, check_);
            // clicked follows the operator's click and not setChecked, so show() does not come
            // back through flipped().
            QObject::connect(check_, &QCheckBox::clicked, this, [this] { flipped(); });
            return;
        }
        auto* pair = new QWidget(parent);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        group_ = new QButtonGroup(pair);
        group_->setExclusive(true);
        for (const std::string& text : {spec.offText, spec.onText}) {
            auto* choice = new QToolButton(pair);
            choice->setText(QString::fromStdString(text));
            choice->setCheckable(true);
            choice->setProperty("rxuiChoice", true);
            choice->setToolButtonStyle(Qt::ToolButtonTextOnly);
            choice->setMinimumWidth(
                choice->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + 24);
            choice->setFocusPolicy(Qt::StrongFocus);
            // The size is taken before the button joins the group, so the off choice gets id 0 and
            // the on choice id 1. show() and flipped() rely on these ids.
            group_->addButton(choice, group_->buttons().size());
            row->addWidget(choice);
        }
        row->addStretch(1);
        // Matches the initial on_ of false; an exclusive group would otherwise start with neither
        // side chosen.
        group_->button(0)->setChecked(true);
        setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), pair, group_->button(0));
        QObject::connect(group_, &QButtonGroup::idClicked, this, [this] { flipped(); });
    }

  protected:
    int show(const Value& value) override {
        const auto whole = std::get<std::int64_t>(value);
        // Only the two declared values are accepted, and a refused one leaves both on_ and the
        // widget as they were.
        if (whole != spec_.offValue && whole != spec_.onValue) return UIEValueOutOfRange;
        on_ = whole == spec_.onValue;
        if (check_ != nullptr) {
            check_->setChecked(on_);
        } else {
            group_->button(on_ ? 1 : 0)->setChecked(true);
        }
        return UIENoError;
    }

    int read(Value& out) const override {
        // Answered from on_ and not from the widget, so each path that changes the widget has to
        // keep on_ in step.
        out = on_ ? spec_.onValue : spec_.offValue;
        return UIENoError;
    }

    void setLabelText(const std::string& text) override {
        Control::setLabelText(text);
        if (check_ != nullptr) check_->setText(QString::fromStdString(text));
    }

    void setIndicator(bool indicator) override {
        // The attribute also covers child widgets, so setting it on the pair's container stops the
        // mouse for both buttons.
        field()->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        const Qt::FocusPolicy policy = indicator ? Qt::NoFocus : Qt::StrongFocus;
        if (check_ != nullptr) {
            check_->setFocusPolicy(policy);
            return;
        }
        // Both choices: an indicator takes the focus with neither.
        for (QAbstractButton* choice : group_->buttons()) choice->setFocusPolicy(policy);
    }

  private:
    void flipped() {
        const bool on = check_ != nullptr ? check_->isChecked() : group_->checkedId() == 1;
        // The group also signals a click on the side already chosen; that changes nothing and is
        // no commit.
        if (on == on_) return;
        // Stored before the events are raised, so that a callback reading the control gets the new
        // value.
        on_ = on;
        operatorChanged();
        operatorCommitted();
    }

    QCheckBox* check_ = nullptr;
    QButtonGroup* group_ = nullptr;
    bool on_ = false;
};

}  // namespace

Control* makeSwitchControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new SwitchControl(panel, spec, parent);
}

}  // namespace rxui
