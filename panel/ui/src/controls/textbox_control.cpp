// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "controls/textbox_control.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>

#include "controls/factory.h"

namespace rxui {

TextBoxControl::TextBoxControl(Panel& panel, const ControlSpec& spec, QWidget* parent) : Control(panel, spec) {
  edit_ = new QPlainTextEdit(parent);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setTabChangesFocus(true);
  const int line = edit_->fontMetrics().lineSpacing();
  edit_->setMinimumHeight(spec.lines * line + 2 * edit_->frameWidth() + 10);
  edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (spec.width > 0 ? spec.width : 30));
  setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), edit_);
}

int TextBoxControl::reset(const std::string& text) {
  ProgramChange guard(*this);
  edit_->setPlainText(QString::fromStdString(text));
  edit_->document()->setModified(false);
  return UIENoError;
}

int TextBoxControl::insertLine(int index, const std::string& text) {
  const int count = lineCount();
  if (index < -1 || index > count) return UIEIndexOutOfRange;
  ProgramChange guard(*this);
  QTextCursor cursor(edit_->document());
  if (index == -1 || index == count) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(QString::fromStdString(text));
  } else {
    cursor.setPosition(edit_->document()->findBlockByNumber(index).position());
    cursor.insertText(QString::fromStdString(text));
    cursor.insertBlock();
  }
  edit_->document()->setModified(false);
  return UIENoError;
}

int TextBoxControl::replaceLine(int index, const std::string& text) {
  if (index < 0 || index >= lineCount()) return UIEIndexOutOfRange;
  ProgramChange guard(*this);
  const QTextBlock block = edit_->document()->findBlockByNumber(index);
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(QString::fromStdString(text));
  edit_->document()->setModified(false);
  return UIENoError;
}

int TextBoxControl::deleteLine(int index) {
  const int count = lineCount();
  if (index < 0 || index >= count) return UIEIndexOutOfRange;
  ProgramChange guard(*this);
  QTextDocument* document = edit_->document();
  QTextCursor cursor(document);
  const QTextBlock block = document->findBlockByNumber(index);
  if (index > 0) {
    // Take the line break before the line with it.
    const QTextBlock previous = block.previous();
    cursor.setPosition(previous.position() + previous.length() - 1);
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  } else if (count > 1) {
    cursor.setPosition(block.position());
    cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
  } else {
    cursor.select(QTextCursor::Document);
  }
  cursor.removeSelectedText();
  document->setModified(false);
  return UIENoError;
}

int TextBoxControl::lineCount() const { return edit_->document()->blockCount(); }

int TextBoxControl::lineAt(int index, std::string& out) const {
  if (index < 0 || index >= lineCount()) return UIEIndexOutOfRange;
  out = edit_->document()->findBlockByNumber(index).text().toStdString();
  return UIENoError;
}

int TextBoxControl::show(const Value& value) { return reset(std::get<std::string>(value)); }

int TextBoxControl::read(Value& out) const {
  out = edit_->toPlainText().toStdString();
  return UIENoError;
}

void TextBoxControl::setIndicator(bool indicator) {
  edit_->setReadOnly(indicator);
  edit_->setProperty("indicator", indicator);
  edit_->style()->unpolish(edit_);
  edit_->style()->polish(edit_);
}

bool TextBoxControl::inputEvent(QEvent* event) {
  // An editable box commits when the operator leaves it with changed text.
  if (event->type() == QEvent::FocusOut && !edit_->isReadOnly() && edit_->document()->isModified()) {
    edit_->document()->setModified(false);
    operatorChanged();
    operatorCommitted();
  }
  return false;
}

Control* makeTextBoxControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
  return new TextBoxControl(panel, spec, parent);
}

}  // namespace rxui
