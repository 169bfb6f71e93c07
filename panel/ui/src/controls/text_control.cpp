// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QLabel>

#include "controls/factory.h"
#include "look.h"

namespace rxui {

namespace {

// A text message: a value the program shows, such as the unit beside a reading.
class TextControl : public Control {
  public:
    TextControl(Panel& panel, const ControlSpec& spec, QWidget* parent) : Control(panel, spec) {
        text_ = new QLabel(parent);
        text_->setTextFormat(Qt::PlainText);
        text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (spec.display) {
            text_->setProperty("display", true);
            text_->setFont(displayFont());
            text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        }
        // Room for `width` characters of its own font inside the frame and padding of its look.
        text_->ensurePolished();
        const QMargins frame = text_->contentsMargins();
        text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                                   (spec.width > 0 ? spec.width : 6) +
                               frame.left() + frame.right());
        setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), text_);
    }

  protected:
    int show(const Value& value) override {
        text_->setText(QString::fromStdString(std::get<std::string>(value)));
        return UIENoError;
    }

    int read(Value& out) const override {
        out = text_->text().toStdString();
        return UIENoError;
    }

  private:
    QLabel* text_;
};

}  // namespace

Control* makeTextControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new TextControl(panel, spec, parent);
}

}  // namespace rxui
