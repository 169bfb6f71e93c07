// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

#include "controls/factory.h"
#include "look.h"

namespace rxui {

namespace {

// A round lamp with its caption to the right.
class Lamp : public QWidget {
  public:
    // Draws a round lamp with a caption and couples it to an integer control value, where zero is
    // dark and anything else is lit. The control passes values, colours and label text down to the
    // lamp widget, whose setters store them and schedule a repaint. The integer itself stays in
    // the control, while the lamp holds just the lit state. Colours are kept both in the control's
    // spec, which answers attribute queries, and in the lamp, which paints them.
    explicit Lamp(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setCaption(const QString& caption) {
        caption_ = caption;
        // The size hint depends on the caption, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    const QString& caption() const { return caption_; }
    void setLit(bool lit) {
        lit_ = lit;
        update();
    }
    void setColors(int on, int off) {
        on_ = on;
        off_ = off;
        update();
    }

    QSize sizeHint() const override {
        const int d = diameter();
        const int text =
            caption_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption_) + d / 2 + 4;
        // For a diameter of 16 and a caption 40 wide, the width is 20 + 40 + 8 + 4 = 72. Painting
        // starts the text at 2 + 16 + 8 = 26, so it ends at 66 and fits.
        return {d + 4 + text, std::max(d + 4, fontMetrics().height() + 4)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int d = diameter();
        const QRectF lamp(2, (height() - d) / 2.0, d, d);
        QColor color = colorOf(lit_ ? on_ : off_);
        if (!isEnabled()) {
            // Halving and adding 100 maps 0..255 to 100..227. Greys of 96 and 64 become 148 and
            // 132, so a disabled lamp still shows its state, with less contrast.
            const int grey = qGray(color.rgb()) / 2 + 100;
            color = QColor(grey, grey, grey);
        }
        // The highlight sits up and to the left of the centre, and the lit lamp gets a stronger
        // one than the dark lamp.
        QRadialGradient shine(lamp.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
        shine.setColorAt(0, color.lighter(lit_ ? 160 : 115));
        shine.setColorAt(1, color.darker(lit_ ? 110 : 130));
        painter.setBrush(shine);
        painter.setPen(QPen(isEnabled() ? QColor(60, 60, 60) : QColor(150, 150, 150), 1));
        painter.drawEllipse(lamp);
        if (!caption_.isEmpty()) {
            painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                           QPalette::WindowText));
            // This rectangle reaches past the right edge of the widget, which clips it; left
            // alignment keeps the start of the text in place.
            const QRect text(static_cast<int>(lamp.right()) + d / 2, 0, width(), height());
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, caption_);
        }
    }

  private:
    int diameter() const { return fontMetrics().height() - 1; }

    QString caption_;
    bool lit_ = false;
    int on_ = 0x00C000;
    int off_ = 0x305030;
};

class LedControl : public Control {
  public:
    LedControl(Panel& panel, const ControlSpec& spec, QWidget* parent) : Control(panel, spec) {
        lamp_ = new Lamp(parent);
        lamp_->setCaption(QString::fromStdString(spec.label));
        lamp_->setColors(spec.onColor, spec.offColor);
        // No separate label widget is passed, because the lamp paints the caption itself.
        setWidgets(nullptr, lamp_);
    }

  protected:
    int show(const Value& value) override {
        // The value must already hold a 64-bit integer, otherwise std::get throws. It is kept
        // whole, so showing 5 reads back as 5 and not as 1.
        value_ = std::get<std::int64_t>(value);
        lamp_->setLit(value_ != 0);
        return UIENoError;
    }

    int read(Value& out) const override {
        out = value_;
        return UIENoError;
    }

    int setKindAttribute(int attribute, const AttrValue& value) override {
        const int* rgb = std::get_if<int>(&value);
        // A wrong attribute, a wrong type and a colour outside 24 bits are all refused before
        // anything is stored.
        if ((attribute != ATTR_ON_COLOR && attribute != ATTR_OFF_COLOR) || rgb == nullptr ||
            *rgb < 0 || *rgb > 0xFFFFFF) {
            return UIEBadAttribute;
        }
        (attribute == ATTR_ON_COLOR ? spec_.onColor : spec_.offColor) = *rgb;
        lamp_->setColors(spec_.onColor, spec_.offColor);
        return UIENoError;
    }

    int kindAttribute(int attribute, AttrValue& out) const override {
        if (attribute == ATTR_ON_COLOR)
            out = spec_.onColor;
        else if (attribute == ATTR_OFF_COLOR)
            out = spec_.offColor;
        else
            return UIEBadAttribute;
        return UIENoError;
    }

    void setLabelText(const std::string& text) override {
        // The base class runs first, then the lamp gets the text, since it is the lamp that
        // displays it.
        Control::setLabelText(text);
        lamp_->setCaption(QString::fromStdString(text));
    }

  private:
    Lamp* lamp_;
    std::int64_t value_ = 0;
};

}  // namespace

Control* makeLedControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new LedControl(panel, spec, parent);
}

}  // namespace rxui
