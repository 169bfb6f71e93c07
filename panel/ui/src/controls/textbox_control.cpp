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

namespace {

// A text box as large as the lines and characters its resource declaration asks for.
class LinesBox : public QPlainTextEdit {
  public:
    LinesBox(int lines, int characters, QWidget* parent) : QPlainTextEdit(parent) {
        // Frame and document margin each count twice, once for either side, and apply to width and
        // height alike.
        const int frame = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin());
        hint_ = QSize(fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + frame + 4,
                      lines * fontMetrics().lineSpacing() + frame + 4);
        setMinimumSize(hint_);
        // From three lines up the box grows with the panel's height; one or two lines keep a fixed
        // height.
        const bool tall = lines > 2;
        setSizePolicy(QSizePolicy::Expanding, tall ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        if (!tall) {
            // A line or two of text: scroll bars would cover it.
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }

    // Both hints return the computed size, so a layout does not fall back on the much larger
    // default of a text edit.
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

  private:
    QSize hint_;
};

}  // namespace

TextBoxControl::TextBoxControl(Panel& panel, const ControlSpec& spec, QWidget* parent)
    : Control(panel, spec) {
    edit_ = new LinesBox(spec.lines, spec.width > 0 ? spec.width : 30, parent);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of typing a tab character into the text.
    edit_->setTabChangesFocus(true);
    setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), edit_);
}

int TextBoxControl::reset(const std::string& text) {
    ProgramChange guard(*this);
    edit_->setPlainText(QString::fromStdString(text));
    // inputEvent() reads this flag when the focus leaves. Each method that edits the text for the
    // program clears it, so that such text is not committed as the operator's.
    edit_->document()->setModified(false);
    return UIENoError;
}

int TextBoxControl::insertLine(int index, const std::string& text) {
    const int count = lineCount();
    // -1 and the line count both append; 0 to count - 1 insert before that line.
    if (index < -1 || index > count) return UIEIndexOutOfRange;
    ProgramChange guard(*this);
    QTextCursor cursor(edit_->document());
    if (index == -1 || index == count) {
        // A new cursor stands at the start of the document, so it must move to the end before the
        // new block is opened.
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(QString::fromStdString(text));
    } else {
        // With lines A and B, inserting X at 1 puts the cursor before B; the text makes it XB, and
        // the new block then splits that into X and B.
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
    // The selection stops short of the line break, so the following line stays separate.
    // insertText replaces what is selected.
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
        // The first line has no break before it, so the one after it goes instead.
        cursor.setPosition(block.position());
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The only line is emptied, not removed: a document keeps at least one block, and
        // lineCount() stays 1.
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
    // The lines come back as one string with a newline between them, the form that reset() splits
    // again.
    out = edit_->toPlainText().toStdString();
    return UIENoError;
}

void TextBoxControl::setIndicator(bool indicator) {
    edit_->setReadOnly(indicator);
    edit_->setProperty("indicator", indicator);
    // Needed for the style sheet to notice the changed indicator property.
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
}

bool TextBoxControl::inputEvent(QEvent* event) {
    // An editable box commits when the operator leaves it with changed text.
    if (event->type() == QEvent::FocusOut && !edit_->isReadOnly() &&
        edit_->document()->isModified()) {
        // Cleared before the events, so the next commit needs new typing. Unlike the one-line text
        // control, this box reports its change only now and not at each keystroke.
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
