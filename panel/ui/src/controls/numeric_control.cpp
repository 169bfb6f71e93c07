// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QLabel>
#include <cfloat>
#include <cmath>
#include <limits>

#include "controls/factory.h"
#include "controls/numeric_box.h"
#include "look.h"
#include "panel.h"

namespace rxui {

namespace {

// Connects a numeric box to a control of type Double, Int or Short. The constructor derives range,
// format and width from the spec and then wires the signals. Program values pass through show into
// the box without clamping, and read converts the box's double back to the control's type.
// Operator edits arrive through valueChanged and are reported as change and commit together; Enter
// on an unchanged value is committed separately with the help of two flags.
class NumericControl : public Control {
  public:
    NumericControl(Panel& panel, const ControlSpec& spec, QWidget* parent) : Control(panel, spec) {
        box_ = new NumericBox(parent);
        const bool whole = spec.type != DataType::Double;
        box_->setWholeNumbers(whole);
        // The type sets the outer limits and the spec can only narrow them here: a Short with a
        // maximum of 50000 still ends at 32767.
        const double typeLow = spec.type == DataType::Int ? std::numeric_limits<std::int32_t>::min()
                               : spec.type == DataType::Short
                                   ? std::numeric_limits<std::int16_t>::min()
                                   : -DBL_MAX;
        const double typeHigh =
            spec.type == DataType::Int     ? std::numeric_limits<std::int32_t>::max()
            : spec.type == DataType::Short ? std::numeric_limits<std::int16_t>::max()
                                           : DBL_MAX;
        box_->setEntryRange(std::max(typeLow, spec.min.value_or(typeLow)),
                            std::min(typeHigh, spec.max.value_or(typeHigh)));
        box_->setSingleStep(spec.increment);
        // A format of 0 in the spec means none was given, as does a negative precision below.
        const int format = spec.format != 0 ? spec.format
                           : whole          ? VAL_DECIMAL_FORMAT
                                            : VAL_FLOATING_PT_FORMAT;
        box_->setNumberFormat(format, spec.precision >= 0 ? spec.precision : 6);
        box_->setWidthInCharacters(spec.width > 0 ? spec.width : whole ? 8 : 12);
        {
            ProgramChange guard(*this);
            // The start value is zero even if the entry range is, say, 5 to 10, because that range
            // binds only the operator.
            box_->setValue(0);
        }
        if (spec.display) {
            box_->setProperty("display", true);
            box_->setFont(displayFont());
            box_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), box_);

        QObject::connect(box_, &QDoubleSpinBox::valueChanged, this, [this] {
            // show and the operator use the same box, so changes made by the program are filtered
            // out here.
            if (programChange()) return;
            // Tells enterFinished that this Enter has already been committed.
            committedInEnter_ = true;
            operatorChanged();
            // Each change is committed at once, since the box signals finished entries and steps,
            // not single keystrokes.
            operatorCommitted();
        });
        QObject::connect(box_, &NumericBox::enterStarted, this, [this] {
            inEnter_ = true;
            committedInEnter_ = false;
        });
        QObject::connect(box_, &NumericBox::enterFinished, this, [this] {
            // If Enter turns 5 into 7, valueChanged has set the flag and nothing more is sent. If
            // Enter confirms an unchanged 7, the flag is still false and the commit is sent from
            // here.
            const bool confirmOnly = inEnter_ && !committedInEnter_;
            inEnter_ = false;
            // An indicator is read-only, so Enter in it commits nothing.
            if (confirmOnly && !box_->isReadOnly()) operatorCommitted();
        });
    }

  protected:
    int show(const Value& value) override {
        double d = 0;
        storeValue(value, &d);
        // A spin box holds finite numbers only; a reading that is not one is refused, not mangled.
        if (!std::isfinite(d)) return UIEValueOutOfRange;
        box_->setValue(d);
        return UIENoError;
    }

    int read(Value& out) const override {
        const double d = box_->value();
        if (type() == DataType::Double) {
            out = d;
        } else {
            // The box holds a double even for whole types; llround goes to the nearest integer,
            // whereas a plain cast would cut off the fraction.
            out = static_cast<std::int64_t>(std::llround(d));
        }
        return UIENoError;
    }

    int setKindAttribute(int attribute, const AttrValue& value) override {
        const int* whole = std::get_if<int>(&value);
        const double* real = std::get_if<double>(&value);
        switch (attribute) {
            case ATTR_FORMAT:
                if (whole == nullptr || *whole < VAL_DECIMAL_FORMAT ||
                    *whole > VAL_ENGINEERING_FORMAT)
                    return UIEBadAttribute;
                // Format and precision are set together in the box, so the one that is not being
                // changed is passed back in.
                box_->setNumberFormat(*whole, box_->precision());
                return UIENoError;
            case ATTR_PRECISION:
                if (whole == nullptr || *whole < 0 || *whole > 15) return UIEBadAttribute;
                box_->setNumberFormat(box_->numberFormat(), *whole);
                return UIENoError;
            case ATTR_MIN_VALUE:
            case ATTR_MAX_VALUE: {
                if (whole == nullptr && real == nullptr) return UIEBadAttribute;
                // Limits may come as an integer or a double, whatever the control's type.
                const double limit = whole != nullptr ? *whole : *real;
                if (!std::isfinite(limit)) return UIEBadAttribute;
                // The other limit keeps its present value, so moving both takes two calls, each of
                // which must leave an ordered range. From 0..10 to 20..30 the maximum has to go
                // first, because a minimum of 20 is above 10.
                const double low = attribute == ATTR_MIN_VALUE ? limit : box_->entryLow();
                const double high = attribute == ATTR_MAX_VALUE ? limit : box_->entryHigh();
                if (low > high) return UIEBadAttribute;
                // The displayed value does not change, even if the new range excludes it.
                box_->setEntryRange(low, high);
                return UIENoError;
            }
            default: return UIEBadAttribute;
        }
    }

    int kindAttribute(int attribute, AttrValue& out) const override {
        switch (attribute) {
            case ATTR_FORMAT: out = box_->numberFormat(); return UIENoError;
            case ATTR_PRECISION: out = box_->precision(); return UIENoError;
            // Limits are reported as doubles, also when they were set as integers.
            case ATTR_MIN_VALUE: out = box_->entryLow(); return UIENoError;
            case ATTR_MAX_VALUE: out = box_->entryHigh(); return UIENoError;
            default: return UIEBadAttribute;
        }
    }

    void setIndicator(bool indicator) override { box_->setIndicator(indicator); }

  private:
    NumericBox* box_;
    bool inEnter_ = false;
    bool committedInEnter_ = false;
};

}  // namespace

// The caller gets a plain pointer from new; the Qt parent is passed on to the widgets and not to
// the Control base.
Control* makeNumericControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new NumericControl(panel, spec, parent);
}

}  // namespace rxui
