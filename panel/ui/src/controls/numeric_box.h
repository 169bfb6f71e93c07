// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A spin box for every numeric control: any display format (whole, hexadecimal, fixed,
// scientific, engineering) and precision, an entry range that binds only the operator (the
// program may show any value), and an exact value behind the rounded text.

#include <QDoubleSpinBox>

namespace rxui {

class NumericBox : public QDoubleSpinBox {
    Q_OBJECT

  public:
    explicit NumericBox(QWidget* parent = nullptr);

    void setNumberFormat(int format, int precision);
    int numberFormat() const { return format_; }
    int precision() const { return precision_; }
    void setEntryRange(double low, double high);
    double entryLow() const { return low_; }
    double entryHigh() const { return high_; }
    void setWholeNumbers(bool whole) { whole_ = whole; }
    void setWidthInCharacters(int characters);
    void setIndicator(bool indicator);

    // Text of `value` in the given format, as the box shows it.
    static QString format(double value, int format, int precision);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // Around the handling of Enter, so that a confirmed but unchanged value still commits.
    void enterStarted();
    void enterFinished();

  protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    bool parse(const QString& text, double& value) const;

    int format_;
    int precision_ = 6;
    double low_;
    double high_;
    bool whole_ = false;
    int widthChars_ = 11;
};

}  // namespace rxui
