// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <deque>
#include <optional>

#include "errors.h"
#include "popup_hook.h"
#include "ui_state.h"
#include "userint.h"
#include "value.h"

namespace rxui {

namespace {

// Shows message, prompt and file popups, or replaces them by a record and prepared answers. While
// the hook is installed, the popup functions open no window: they record what would have been
// shown, and the two that ask take the next answer from a queue. Otherwise they make sure that an
// application exists and run a modal Qt dialog. Both ways meet in the same code for storing the
// answer, so the results have the same form.
constexpr std::size_t kMaxRecordedPopups = 1000;

// State shared by the popup functions and the functions that control the hook. Answers are used in
// the order they were queued, by PromptPopup and FileSelectPopup alike.
struct Hook {
    bool installed = false;
    std::vector<RecordedPopup> recorded;
    std::deque<std::optional<std::string>> answers;  // empty optional: cancel
};

// Built on first use and kept until the program ends.
Hook& hook() {
    static Hook h;
    return h;
}

void record(RecordedPopup popup) {
    // The oldest record makes room for the new one, so the list keeps the latest 1000: the 1001st
    // popup pushes out the first.
    if (hook().recorded.size() == kMaxRecordedPopups)
        hook().recorded.erase(hook().recorded.begin());
    hook().recorded.push_back(std::move(popup));
}

// A prompt that asks for a password or a security code gets a masked entry.
bool asksForSecret(const QString& title, const QString& message) {
    // Title and message are joined by a space and compared in lower case, so a title "Security"
    // with the message "Code?" also matches "security code".
    const QString both = (title + QLatin1Char(' ') + message).toLower();
    return both.contains(QLatin1String("password")) ||
           both.contains(QLatin1String("security code")) ||
           both.contains(QLatin1String("sec:code"));
}

// A popup is at least as wide as its title needs in the window's title bar, beside the window
// manager's icon and buttons, so that a short text never cuts the title.
int widthForTitle(const QWidget& window, const QString& title) {
    constexpr int kTitleBarDecorations = 160;
    // Measured in bold, so that a title bar with a bold font has room. A title 300 pixels wide
    // gives 460.
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarDecorations;
}

// Returns no value if the operator cancels or closes the dialog, which keeps that apart from an
// accepted empty entry. The widgets have the dialog as parent and go with it.
std::optional<QString> askOperator(const QString& title, const QString& message, int maxLength,
                                   bool masked) {
    QDialog dialog;
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(message, &dialog);
    // Plain text keeps Qt from reading markup in the message.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* entry = new QLineEdit(&dialog);
    entry->setMaxLength(maxLength);
    entry->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    layout->addWidget(entry);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box only emits signals; these connections are what ends exec.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(widthForTitle(dialog, title));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return entry->text();
}

}  // namespace

void installPopupHook() { hook().installed = true; }

// Assigning a fresh Hook also drops records and answers that were not used, so nothing carries
// over to a later installation.
void removePopupHook() { hook() = Hook{}; }

// Hands over the records and leaves an empty list, so a popup is returned once. Queued answers
// stay.
std::vector<RecordedPopup> takePopups() {
    std::vector<RecordedPopup> taken;
    taken.swap(hook().recorded);
    return taken;
}

void queuePromptAnswer(const std::string& answer) { hook().answers.emplace_back(answer); }

void queuePromptCancel() { hook().answers.emplace_back(std::nullopt); }

}  // namespace rxui

int MessagePopup(const char* title, const char* message) {
    if (title == nullptr || message == nullptr)
        return rxui::fail(UIEBadArgument, "MessagePopup: null text");
    // Tested before ensureApplication, so a hooked popup needs no application.
    if (rxui::hook().installed) {
        rxui::record({rxui::RecordedPopup::Kind::Message, title, message, false});
        return rxui::succeed();
    }
    if (!rxui::ensureApplication()) return UIEBadArgument;
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), QString::fromUtf8(message),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // A message box sizes itself to its text; a spacer across its grid holds it wide enough.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer takes a new row below the existing ones and spans all columns; its height of
        // 0 adds only width.
        grid->addItem(new QSpacerItem(rxui::widthForTitle(box, box.windowTitle()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    return rxui::succeed();
}

int PromptPopup(const char* title, const char* message, char* response, int maxResponseLength) {
    if (title == nullptr || message == nullptr || response == nullptr || maxResponseLength < 0) {
        return rxui::fail(UIEBadArgument,
                          "PromptPopup: null text or response buffer, or a negative length");
    }
    const QString qtitle = QString::fromUtf8(title);
    const QString qmessage = QString::fromUtf8(message);
    const bool masked = rxui::asksForSecret(qtitle, qmessage);
    std::optional<std::string> answer;
    if (rxui::hook().installed) {
        rxui::record({rxui::RecordedPopup::Kind::Prompt, title, message, masked});
        // An empty queue leaves answer without a value, which has the same effect as a queued
        // cancel.
        if (!rxui::hook().answers.empty()) {
            answer = rxui::hook().answers.front();
            rxui::hook().answers.pop_front();
        }
    } else {
        if (!rxui::ensureApplication()) return UIEBadArgument;
        if (auto text = rxui::askOperator(qtitle, qmessage, maxResponseLength, masked))
            answer = text->toStdString();
    }
    // The response buffer must hold maxResponseLength + 1 bytes, the last for the terminating
    // zero: 9 for a length of 8. The cast comes before the addition, so the largest int does not
    // overflow.
    const std::size_t capacity = static_cast<std::size_t>(maxResponseLength) + 1;
    rxui::storeText(answer.value_or(std::string()), response, capacity);
    rxui::succeed();
    // A cancelled prompt stores an empty text. An accepted empty entry stores the same, so only
    // the return value tells them apart.
    return answer ? 0 : VAL_USER_CANCEL;
}

int FileSelectPopup(const char* title, const char* defaultName, const char* filter, char* path,
                    std::size_t capacity) {
    if (title == nullptr || defaultName == nullptr || filter == nullptr || path == nullptr ||
        capacity == 0) {
        return rxui::fail(UIEBadArgument, "FileSelectPopup: null text or path buffer");
    }
    std::optional<std::string> answer;
    if (rxui::hook().installed) {
        // Recorded as a prompt, with the default name in the place of the message.
        rxui::record({rxui::RecordedPopup::Kind::Prompt, title, defaultName, false});
        if (!rxui::hook().answers.empty()) {
            answer = rxui::hook().answers.front();
            rxui::hook().answers.pop_front();
        }
    } else {
        if (!rxui::ensureApplication()) return UIEBadArgument;
        // Qt's own dialog: the same on every desktop, and usable without one.
        const QString chosen = QFileDialog::getSaveFileName(
            nullptr, QString::fromUtf8(title), QString::fromUtf8(defaultName),
            QString::fromUtf8(filter), nullptr, QFileDialog::DontUseNativeDialog);
        if (!chosen.isEmpty()) answer = chosen.toStdString();
    }
    // Unlike in PromptPopup, an empty answer counts as a cancel here, since it names no file.
    if (!answer || answer->empty()) {
        path[0] = '\0';
        rxui::succeed();
        return VAL_USER_CANCEL;
    }
    // A cut path names another file: refused, never used.
    if (answer->size() >= capacity) {
        // Emptied so the caller finds no old path. The terminating zero needs a byte, so a path of
        // 10 bytes is refused for a capacity of 10 and fits in 11.
        path[0] = '\0';
        return rxui::fail(UIETextTruncated, "FileSelectPopup: the path is longer than the buffer");
    }
    rxui::storeText(*answer, path, capacity);
    rxui::succeed();
    return 0;
}
