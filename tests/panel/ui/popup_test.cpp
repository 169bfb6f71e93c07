// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui_test_support.h"

namespace {

using Kind = rxui::RecordedPopup::Kind;

// The tests start with the recording hook in place; those that need real windows remove it first.
class Popups : public rxui_test::UiTest {};

TEST_F(Popups, TheHookRecordsMessagesAndAnswersPromptsWithoutBlocking) {
    EXPECT_EQ(MessagePopup("RX4160A Error!",
                           "Function Origin: main\nDriver Function Called: x\n\n<b>text</b>"),
              0);
    // The queued answers are used up in order, one for each prompt: the code, a cancel, then a
    // text of 20 characters. The fourth prompt finds the queue empty.
    rxui::queuePromptAnswer("TQ8053");
    rxui::queuePromptCancel();
    rxui::queuePromptAnswer("12345678901234567890");
    // Room for the longest answer of 12 characters and the terminating zero. The initial text
    // shows that the prompt really writes to the buffer.
    char code[13] = "unchanged";
    EXPECT_EQ(PromptPopup("Security Password", "Enter the CAL:SEC:CODE", code, 12), 0);
    EXPECT_STREQ(code, "TQ8053");
    EXPECT_EQ(PromptPopup("Security Password", "Enter the CAL:SEC:CODE", code, 12),
              VAL_USER_CANCEL);
    // Cancelling clears the buffer, so the earlier code does not stay behind in it.
    EXPECT_STREQ(code, "");
    EXPECT_EQ(PromptPopup("Name", "Enter a name", code, 12), 0);
    EXPECT_STREQ(code, "123456789012") << "held to the longest answer asked for";
    EXPECT_EQ(PromptPopup("Name", "Enter a name", code, 12), VAL_USER_CANCEL)
        << "an empty queue cancels";

    const auto popups = rxui::takePopups();
    // One message and four prompts, the cancelled ones included. Entry 1 is the first prompt for
    // the code and entry 3 the first for a name.
    ASSERT_EQ(popups.size(), 5u);
    EXPECT_EQ(popups[0].kind, Kind::Message);
    EXPECT_EQ(popups[0].title, "RX4160A Error!");
    EXPECT_EQ(popups[0].text, "Function Origin: main\nDriver Function Called: x\n\n<b>text</b>");
    EXPECT_EQ(popups[1].kind, Kind::Prompt);
    EXPECT_TRUE(popups[1].masked) << "it asks for the security code";
    EXPECT_FALSE(popups[3].masked);
    // Taking the list empties it, so a second call returns nothing.
    EXPECT_TRUE(rxui::takePopups().empty());
    EXPECT_EQ(PromptPopup("t", "m", nullptr, 12), UIEBadArgument);
}

// Without the hook the popups are real modal windows that wait for the operator.
TEST_F(Popups, MessageBoxWaitsForTheOperatorAndShowsPlainText) {
    rxui::removePopupHook();
    QString shown;
    // MessagePopup returns only when the box is closed, so the click must be queued beforehand.
    // The timer fires in the box's own event loop, when it is the active modal window.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Self Test");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // The text is copied out for the check that follows once MessagePopup has returned.
        shown = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(MessagePopup("Self Test", "<i>+0, Self test passed</i>"), 0);
    // The tags come back unchanged, and the plain text format checked above keeps them from being
    // read as markup.
    EXPECT_EQ(shown, "<i>+0, Self test passed</i>");
}

// A short text leaves the box as wide as its title needs in the title bar; the window manager
// adds its icon and buttons beside it.
TEST_F(Popups, ABoxWithAShortTextIsWideEnoughForItsTitle) {
    rxui::removePopupHook();
    const QString title = "RX4160A Self Test Result of the Instrument";
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    char code[13];
    const Case cases[] = {
        {"message", [&] { MessagePopup(title.toUtf8().constData(), "0"); }},
        {"prompt", [&] { PromptPopup(title.toUtf8().constData(), "Code", code, 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QFont bold = dialog->font();
            bold.setBold(true);
            // The title is measured in the dialog's own font made bold, and the 100 pixels are the
            // allowance for the icon and buttons.
            needed = QFontMetrics(bold).horizontalAdvance(title) + 100;
            width = dialog->width();
            // Closing the dialog ends the modal call, so both widths are set before c.open()
            // returns. They must be read first, while the dialog is still open.
            dialog->close();
        });
        c.open();
        EXPECT_GE(width, needed);
    }
}

TEST_F(Popups, TheSecurityCodePromptMasksWhatIsTyped) {
    rxui::removePopupHook();
    // It starts as Normal, so the check for Password passes only if the entry field was really
    // reached.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* entry = dialog->findChild<QLineEdit*>();
        ASSERT_NE(entry, nullptr);
        echo = entry->echoMode();
        QTest::keyClicks(entry, "TQ8053-and-more");
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    char code[13];
    EXPECT_EQ(PromptPopup("Security Password", "Enter the CAL:SEC:CODE", code, 12), 0);
    EXPECT_EQ(echo, QLineEdit::Password);
    // Of the 15 characters typed only the first 12 are kept, which fills the buffer up to its
    // terminating zero.
    EXPECT_STREQ(code, "TQ8053-and-m");

    // This is queued only after the first prompt has returned, so it can meet no dialog but the
    // second one.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    EXPECT_EQ(PromptPopup("Name", "Enter a name", code, 12), VAL_USER_CANCEL);
    EXPECT_STREQ(code, "");
}

}  // namespace
