// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <deque>

#include "controls/factory.h"

namespace rxui {

namespace {

// Provides a one-line text entry with an optional history of committed texts. Typing is reported
// as a change; Enter or leaving the field ends in commit(), which stores the text and reports the
// commit. The line edit's modified flag links these paths: it tells whether there is text that
// leaving the field must still commit. recalled_ runs from 0 to history_.size(), where the size
// itself means that no stored text is shown.
constexpr std::size_t kHistoryLength = 100;

// One line of text. It commits on Enter, and, unless declared commit=enter, when the operator
// leaves it with changed text. With history, Up and Down recall the texts committed before.
class StringControl : public Control {
  public:
    StringControl(Panel& panel, const ControlSpec& spec, QWidget* parent) : Control(panel, spec) {
        edit_ = new QLineEdit(parent);
        edit_->setMaxLength(spec.maxLength);
        edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                               (spec.width > 0 ? spec.width : 20));
        setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), edit_);
        // textEdited comes from the operator's typing and not from setText, so show() and recall()
        // do not report a change through it.
        QObject::connect(edit_, &QLineEdit::textEdited, this, [this] { operatorChanged(); });
        QObject::connect(edit_, &QLineEdit::returnPressed, this, [this] { commit(); });
    }

  protected:
    int show(const Value& value) override {
        const QString text = QString::fromStdString(std::get<std::string>(value));
        // Refused here because the line edit would otherwise silently cut the text at its maximum
        // length.
        if (text.size() > spec_.maxLength) return UIEValueOutOfRange;
        edit_->setText(text);
        edit_->setModified(false);
        return UIENoError;
    }

    int read(Value& out) const override {
        out = edit_->text().toStdString();
        return UIENoError;
    }

    int kindAttribute(int attribute, AttrValue& out) const override {
        if (attribute != ATTR_MAX_ENTRY_LENGTH) return UIEBadAttribute;
        out = spec_.maxLength;
        return UIENoError;
    }

    void setIndicator(bool indicator) override {
        edit_->setReadOnly(indicator);
        edit_->setProperty("indicator", indicator);
        // Style sheet rules that select on a property are not evaluated again when it changes;
        // polishing anew applies the indicator look.
        edit_->style()->unpolish(edit_);
        edit_->style()->polish(edit_);
    }

    bool inputEvent(QEvent* event) override {
        if (edit_->isReadOnly()) return false;
        if (event->type() == QEvent::FocusOut && edit_->isModified() &&
            spec_.commitOn == CommitOn::EnterOrLeave) {
            commit();
        } else if (event->type() == QEvent::KeyPress && spec_.history) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // recall() returns false only with no history, and then the key is left to the line
            // edit.
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && recall(key == Qt::Key_Up ? -1 : 1))
                return true;
        }
        return false;
    }

  private:
    void commit() {
        if (edit_->isReadOnly()) return;
        // Cleared first, so that leaving the field after Enter does not commit the same text
        // twice.
        edit_->setModified(false);
        // Empty texts and a repeat of the newest entry are not stored, but A, B, A keeps all
        // three.
        if (spec_.history && !edit_->text().isEmpty() &&
            (history_.empty() || history_.back() != edit_->text())) {
            history_.push_back(edit_->text());
            if (history_.size() > kHistoryLength) history_.pop_front();
        }
        // Set after the trimming, so it points just past the newest entry and the next Up recalls
        // that one.
        recalled_ = history_.size();
        operatorCommitted();
    }

    bool recall(int step) {
        if (history_.empty()) return false;
        // Signed, so that a step back from 0 gives -1 instead of wrapping round.
        const long next = static_cast<long>(recalled_) + step;
        // The key is used up at either end without moving. With A and B stored and recalled_ at 2,
        // Up shows B, then A, then stays at A; Down from B shows an empty line.
        if (next < 0 || next > static_cast<long>(history_.size())) return true;
        recalled_ = static_cast<std::size_t>(next);
        edit_->setText(recalled_ == history_.size() ? QString() : history_[recalled_]);
        // setText clears the modified flag; setting it again lets a recalled text commit when the
        // operator leaves the field.
        edit_->setModified(true);
        return true;
    }

    QLineEdit* edit_;
    std::deque<QString> history_;
    std::size_t recalled_ = 0;
};

}  // namespace

Control* makeStringControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new StringControl(panel, spec, parent);
}

}  // namespace rxui
