// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A box of text lines. An empty box holds one empty line, and so does a box reset with "";
// inserting at the number of lines appends.

#include <string>

#include "control.h"

class QPlainTextEdit;

namespace rxui {

class TextBoxControl : public Control {
  public:
    TextBoxControl(Panel& panel, const ControlSpec& spec, QWidget* parent);

    TextBoxControl* asTextBox() override { return this; }

    int reset(const std::string& text);
    int insertLine(int index, const std::string& text);
    int replaceLine(int index, const std::string& text);
    int deleteLine(int index);
    int lineCount() const;
    int lineAt(int index, std::string& out) const;

  protected:
    int show(const Value& value) override;
    int read(Value& out) const override;
    void setIndicator(bool indicator) override;
    bool inputEvent(QEvent* event) override;

  private:
    QPlainTextEdit* edit_;
};

}  // namespace rxui
