// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "numeric_box.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QLineEdit>
#include <QLocale>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "userint.h"

namespace rxui {

// Turns a double into text in one of several formats and back, while the box keeps the unrounded
// number. The entry range is separate from the Qt range, which stays wide open: typed text is
// clamped in valueFromText and steps in stepBy, but a plain setValue is not. Validation decides
// only whether text can be parsed, or might become so with more typing. Enter is bracketed by two
// signals so that a listener can tell a changed value from a confirmed one.
NumericBox::NumericBox(QWidget* parent)
    : QDoubleSpinBox(parent), format_(VAL_FLOATING_PT_FORMAT), low_(-DBL_MAX), high_(DBL_MAX) {
    // The box's own range and rounding stay out of the way: the exact value is kept, and the
    // entry range is applied to what the operator enters.
    setDecimals(DBL_MAX_10_EXP + DBL_DIG);
    setRange(-DBL_MAX, DBL_MAX);
    // Without keyboard tracking valueChanged waits for the finished entry instead of firing at
    // each keystroke.
    setKeyboardTracking(false);
    setAccelerated(true);
    setFocusPolicy(Qt::StrongFocus);
    // Unfinished text falls back to the last value when the entry ends.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void NumericBox::setNumberFormat(int format, int precision) {
    format_ = format;
    precision_ = precision;
    // Setting the unchanged value renders its text again.
    const QSignalBlocker quiet(this);
    setValue(value());
    updateGeometry();
}

// The current value is left alone even if it now lies outside. The range must be ordered, because
// std::clamp is undefined when low exceeds high.
void NumericBox::setEntryRange(double low, double high) {
    low_ = low;
    high_ = high;
}

void NumericBox::setWidthInCharacters(int characters) {
    widthChars_ = characters;
    updateGeometry();
}

void NumericBox::setIndicator(bool indicator) {
    setReadOnly(indicator);
    setButtonSymbols(indicator ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    setFocusPolicy(indicator ? Qt::ClickFocus : Qt::StrongFocus);
    setProperty("indicator", indicator);
    // Style sheet rules that select on a dynamic property are evaluated again only when the widget
    // is polished anew.
    style()->unpolish(this);
    style()->polish(this);
    updateGeometry();
}

QString NumericBox::format(double value, int format, int precision) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    const QLocale c = QLocale::c();
    switch (format) {
        case VAL_DECIMAL_FORMAT: return c.toString(std::round(value), 'f', 0);
        case VAL_HEX_FORMAT: {
            const double whole = std::round(value);
            // A long long ends near 9.22e18, and converting a larger double to it is undefined, so
            // such values are shown in decimal.
            if (std::fabs(whole) >= 9.2e18) return c.toString(whole, 'f', 0);
            const long long n = static_cast<long long>(whole);
            // Negative numbers are shown as sign and magnitude, not in two's complement: -255
            // becomes "-FF".
            const QString digits = QString::number(n < 0 ? -n : n, 16).toUpper();
            return n < 0 ? QStringLiteral("-") + digits : digits;
        }
        case VAL_SCIENTIFIC_FORMAT: return c.toString(value, 'E', precision);
        case VAL_ENGINEERING_FORMAT: {
            // Zero has no logarithm, so it cannot take the path below.
            if (value == 0) return c.toString(0.0, 'f', precision) + QStringLiteral("E+00");
            // The floor picks the multiple of three at or below the magnitude, also for small
            // values. With precision 1, 12340 gives exponent 3 and "12.3E+03", and 0.005 gives -3
            // and "5.0E-03".
            int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3.0)) * 3;
            double mantissa = value / std::pow(10.0, exponent);
            // Rounding can carry the mantissa to 1000.
            if (std::fabs(std::round(mantissa * std::pow(10.0, precision)) /
                          std::pow(10.0, precision)) >= 1000.0) {
                // With precision 1, 999.96 would print as "1000.0E+00"; moving up one step makes
                // it "1.0E+03".
                exponent += 3;
                mantissa /= 1000.0;
            }
            return c.toString(mantissa, 'f', precision) + QStringLiteral("E") +
                   (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                   QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
        }
        case VAL_FLOATING_PT_FORMAT:
        default: return c.toString(value, 'f', precision);
    }
}

QString NumericBox::textFromValue(double value) const { return format(value, format_, precision_); }

bool NumericBox::parse(const QString& text, double& value) const {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    bool negative = false;
    // std::from_chars does not accept a leading plus, so the sign is taken off first.
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end) return false;
    if (format_ == VAL_HEX_FORMAT) {
        long long n = 0;
        auto [ptr, ec] = std::from_chars(begin, end, n, 16);
        if (ec != std::errc() || ptr != end) return false;
        value = static_cast<double>(negative ? -n : n);
        return true;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text has to be consumed, so "1e" fails although its "1" parses. The finite test
    // refuses "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return false;
    if (negative) value = -value;
    return true;
}

double NumericBox::valueFromText(const QString& text) const {
    double v = 0;
    // Text that does not parse keeps the current value.
    if (!parse(text, v)) return value();
    if (whole_) v = std::round(v);
    // With a range of 0 to 100, a typed 150 becomes 100.
    return std::clamp(v, low_, high_);
}

QValidator::State NumericBox::validate(QString& text, int&) const {
    double v = 0;
    // The range is not checked here: an entry outside it is acceptable and gets clamped in
    // valueFromText.
    if (parse(text, v)) return QValidator::Acceptable;
    const QString allowed = format_ == VAL_HEX_FORMAT ? QStringLiteral("0123456789abcdefABCDEF+- ")
                                                      : QStringLiteral("0123456789.eE+- ");
    for (QChar ch : text) {
        if (!allowed.contains(ch)) return QValidator::Invalid;
    }
    // Partial input such as "-" or "1e" may still become a number, so it is let through up to 40
    // characters.
    return text.size() > 40 ? QValidator::Invalid : QValidator::Intermediate;
}

// Deliberately changes nothing, which leaves unfinished text to the correction mode set in the
// constructor.
void NumericBox::fixup(QString&) const {}

void NumericBox::stepBy(int steps) {
    // A value the program put outside the range comes back in with a step: from 150 in a range of
    // 0 to 100, one step down by 1 gives 100.
    const double next = std::clamp(value() + steps * singleStep(), low_, high_);
    setValue(whole_ ? std::round(next) : next);
    selectAll();
}

// Judged by the entry range, since the box's own limits would leave both arrows enabled for
// practically any value.
QAbstractSpinBox::StepEnabled NumericBox::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    StepEnabled enabled = StepNone;
    if (value() < high_) enabled |= StepUpEnabled;
    if (value() > low_) enabled |= StepDownEnabled;
    return enabled;
}

QSize NumericBox::sizeHint() const {
    // Polishing first makes sure that the style's font is in place before it is measured.
    ensurePolished();
    const int textWidth =
        fontMetrics().horizontalAdvance(QString(widthChars_, QLatin1Char('0'))) + 4;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The width comes from the configured character count; the Qt hint would measure the texts of
    // the range ends, here plus and minus DBL_MAX.
    const QSize content(textWidth, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize NumericBox::minimumSizeHint() const { return sizeHint(); }

void NumericBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base handler interprets the typed text, so a valueChanged caused by Enter arrives
        // between the two signals.
        emit enterStarted();
        QDoubleSpinBox::keyPressEvent(event);
        emit enterFinished();
        // Enter belongs to this box: it does not press a panel's default button.
        event->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void NumericBox::wheelEvent(QWheelEvent* event) {
    // Scrolling past a panel must not change instrument settings on its way.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QDoubleSpinBox::wheelEvent(event);
}

}  // namespace rxui
