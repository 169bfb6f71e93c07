// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QPushButton>
#include <algorithm>

#include "controls/factory.h"
#include "look.h"

namespace rxui {

namespace {

// A push button whose text is its label. A command button holds no value; a toggle button
// holds one of two values and flips between them with every press.
class ButtonControl : public Control {
  public:
    ButtonControl(Panel& panel, const ControlSpec& spec, QWidget* parent, bool toggle)
        : Control(panel, spec), toggle_(toggle) {
        button_ = new QPushButton(QString::fromStdString(spec.label), parent);
        button_->setCheckable(toggle);
        button_->setAutoDefault(false);
        button_->setFocusPolicy(Qt::StrongFocus);
        // At least as wide as its text asks, and as the width the resource file gives.
        const int declared = button_->fontMetrics().horizontalAdvance(QLatin1Char('M')) *
                             (spec.width > 0 ? spec.width : 6);
        button_->setMinimumWidth(std::max(declared, buttonTextWidth(*button_)));
        setWidgets(nullptr, button_);
        QObject::connect(button_, &QPushButton::clicked, this, [this] {
            if (toggle_) operatorChanged();
            operatorCommitted();
        });
    }

  protected:
    int show(const Value& value) override {
        const auto whole = std::get<std::int64_t>(value);
        if (whole != spec_.offValue && whole != spec_.onValue) return UIEValueOutOfRange;
        button_->setChecked(whole == spec_.onValue);
        return UIENoError;
    }

    int read(Value& out) const override {
        out = button_->isChecked() ? spec_.onValue : spec_.offValue;
        return UIENoError;
    }

    void setLabelText(const std::string& text) override {
        Control::setLabelText(text);
        button_->setText(QString::fromStdString(text));
        // Grows for a longer text, never shrinks: "Run" and "Abort" take the same place.
        button_->setMinimumWidth(std::max(button_->minimumWidth(), buttonTextWidth(*button_)));
    }

  private:
    QPushButton* button_;
    bool toggle_;
};

}  // namespace

Control* makeButtonControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new ButtonControl(panel, spec, parent, false);
}

Control* makeToggleControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new ButtonControl(panel, spec, parent, true);
}

}  // namespace rxui
