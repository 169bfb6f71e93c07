// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <cstring>

#include "ui_test_support.h"

namespace {

using namespace rxui_test;

// Drives the panel library's value, attribute, list, text box and menu calls against a loaded test
// panel and checks both the status each returns and what the widgets then show. The fixture loads
// and shows that panel afresh for every test and keeps its handle, so a test may alter or even
// discard it without touching the next. Inside a test the steps build on one another: values,
// selections and list contents left by one call are what later expectations count on, so their
// order matters. The pattern search table at the end needs no panel and runs outside the fixture.
class Values : public UiTest {
  protected:
    // The base step goes first: it registers the recording callbacks and installs the popup hook
    // before the resource file is loaded. The base TearDown discards every loaded panel, so none
    // is needed here.
    void SetUp() override {
        UiTest::SetUp();
        panel = loadTestPanel();
    }

    // Reads the text from the spin box inside the control, so a test can compare the rounded
    // display with the stored value. A control whose input is no spin box yields an empty string.
    std::string shownText(int control) {
        auto* box = qobject_cast<QAbstractSpinBox*>(rxui::controlInput(panel, control));
        return box != nullptr ? box->text().toStdString() : std::string();
    }

    // Handle of the shown test panel, set in SetUp. A failed load is reported there without
    // stopping the test, so the later calls would then run on a handle that is not positive.
    int panel = 0;
};

TEST_F(Values, NumbersConvertBetweenWidthsOnlyWhereTheyFit) {
    // 70000 is above both 32767 and 65535, so it fits an int and a double but neither kind of
    // short.
    EXPECT_EQ(SetCtrlVal(panel, TEST_INT, 70000),
              UIENoError);  // the program may go past the entry range
    int whole = 0;
    // Starts at 5, a value no call here stores, so that a refused read which wrote anyway would
    // show.
    short little = 5;
    unsigned short flag = 0;
    double real = 0;
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, &whole), UIENoError);
    EXPECT_EQ(whole, 70000);
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, &little), UIEValueOutOfRange);
    EXPECT_EQ(little, 5) << "a failing read leaves the variable alone";
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, &real), UIENoError);
    EXPECT_EQ(real, 70000.0);

    // -1 fits a signed short but not an unsigned one, so the check has to look at the sign as well
    // as the width.
    EXPECT_EQ(SetCtrlVal(panel, TEST_INT, -1), UIENoError);
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, &flag), UIEValueOutOfRange);
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, &little), UIENoError);
    EXPECT_EQ(little, -1);

    // Two different refusals: 40000 is a whole number beyond 32767, a question of range, while 1.5
    // is a double offered to an integer control, a question of type.
    EXPECT_EQ(SetCtrlVal(panel, TEST_SHORT, 40000), UIEValueOutOfRange);
    EXPECT_EQ(SetCtrlVal(panel, TEST_SHORT, 1.5), UIETypeMismatch);
    EXPECT_EQ(SetCtrlVal(panel, TEST_SHORT, -32768), UIENoError);
    EXPECT_EQ(GetCtrlVal(panel, TEST_SHORT, &little), UIENoError);
    EXPECT_EQ(little, -32768);

    EXPECT_EQ(SetCtrlVal(panel, TEST_DOUBLE, 3), UIENoError);
    EXPECT_EQ(GetCtrlVal(panel, TEST_DOUBLE, &real), UIENoError);
    EXPECT_EQ(real, 3.0);
    // The added 1e-7 vanishes in the three decimals shown but survives in the double. Both sides
    // compute the same expression, so the exact comparison holds.
    EXPECT_EQ(SetCtrlVal(panel, TEST_DOUBLE, 1e-7 + 10.0), UIENoError);
    EXPECT_EQ(GetCtrlVal(panel, TEST_DOUBLE, &real), UIENoError);
    EXPECT_EQ(real, 1e-7 + 10.0) << "the value is kept exactly behind its rounded text";
    EXPECT_EQ(shownText(TEST_DOUBLE), "10.000");
    // A double control is not read into an int, though an int control is read into a double above:
    // only the widening direction converts.
    EXPECT_EQ(GetCtrlVal(panel, TEST_DOUBLE, &whole), UIETypeMismatch);
    EXPECT_EQ(SetCtrlVal(panel, TEST_DOUBLE, "1.5"), UIETypeMismatch);
}

TEST_F(Values, TextsStayInsideTheirBuffers) {
    EXPECT_EQ(SetCtrlVal(panel, TEST_STRING, "abc"), UIENoError);
    // Exactly enough for three characters and the terminator. No size is passed in these calls,
    // yet the outcome depends on it, so keep the buffers as arrays rather than pointers.
    char fits[4] = "xxx";
    EXPECT_EQ(GetCtrlVal(panel, TEST_STRING, fits), UIENoError);
    EXPECT_STREQ(fits, "abc");
    // Room for two characters and the terminator: the text is cut to "ab", still terminated, and
    // the status tells of the cut.
    char small[3];
    EXPECT_EQ(GetCtrlVal(panel, TEST_STRING, small), UIETextTruncated);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(SetCtrlVal(panel, TEST_STRING, "12345678901"), UIEValueOutOfRange)
        << "longer than its maxlen of 10";
    // Each accented letter takes two bytes. The hex escape before the t ends there because t is no
    // hex digit; a letter from a to f in its place would be read as part of the escape.
    EXPECT_EQ(SetCtrlVal(panel, TEST_STRING, "\xC3\xA9t\xC3\xA9"), UIENoError);  // "été"
    // One byte besides the terminator cannot hold the two-byte first letter, so nothing of it is
    // copied.
    char cut[2];
    EXPECT_EQ(GetCtrlVal(panel, TEST_STRING, cut), UIETextTruncated);
    EXPECT_STREQ(cut, "") << "cut at a character boundary, not inside the first";
    int number = 0;
    EXPECT_EQ(GetCtrlVal(panel, TEST_STRING, &number), UIETypeMismatch);
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, fits), UIETypeMismatch);
    // The cast gives the null the type of a text, so what is refused is the pointer and not the
    // kind of value.
    EXPECT_EQ(SetCtrlVal(panel, TEST_STRING, static_cast<const char*>(nullptr)), UIEBadArgument);

    char units[8];
    EXPECT_EQ(GetCtrlVal(panel, TEST_TEXT, units), UIENoError);
    EXPECT_STREQ(units, "V") << "the resource default";
}

TEST_F(Values, BadHandlesAndKindsAreRefusedWithADetail) {
    int value = 0;
    EXPECT_EQ(GetCtrlVal(999, TEST_INT, &value), UIEBadPanelHandle);
    EXPECT_NE(std::string(GetUILErrorDetail()).find("no panel has the handle 999"),
              std::string::npos);
    // The panel handle is good this time, so the failure is about the control, and the detail
    // names the panel by its resource constant.
    EXPECT_EQ(GetCtrlVal(panel, 99, &value), UIEBadControlId);
    EXPECT_NE(std::string(GetUILErrorDetail()).find("TEST has no control with id 99"),
              std::string::npos);
    EXPECT_EQ(GetCtrlVal(panel, TEST_BUTTON, &value), UIEWrongControlKind);
    EXPECT_EQ(InsertListItem(panel, TEST_INT, -1, "x", 1), UIEWrongControlKind);
    EXPECT_EQ(ResetTextBox(panel, TEST_STRING, ""), UIEWrongControlKind);
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, static_cast<int*>(nullptr)), UIEBadArgument);
    // Has to follow a failing call: only then does the empty detail below prove that a success
    // clears it.
    EXPECT_EQ(GetCtrlVal(panel, TEST_INT, &value), UIENoError);
    EXPECT_STREQ(GetUILErrorDetail(), "") << "a success clears the detail";
}

TEST_F(Values, NumericFormatAndPrecisionShapeTheText) {
    struct Case {
        int format;
        int precision;
        double value;
        const char* text;
    };
    // Engineering exponents are multiples of three: 12345.678 becomes 12.346E+03 and -0.0042
    // becomes -4.2E-03. With two decimals 999.999 rounds up to 1000.00, so the exponent must be
    // chosen again after rounding, giving 1.00E+03.
    const Case cases[] = {
        {VAL_DECIMAL_FORMAT, 0, 1234.5678, "1235"},
        {VAL_HEX_FORMAT, 0, 255, "FF"},
        {VAL_FLOATING_PT_FORMAT, 3, 1234.5678, "1234.568"},
        {VAL_FLOATING_PT_FORMAT, 0, -2.4, "-2"},
        {VAL_SCIENTIFIC_FORMAT, 2, 0.000123456, "1.23E-04"},
        {VAL_ENGINEERING_FORMAT, 3, 12345.678, "12.346E+03"},
        {VAL_ENGINEERING_FORMAT, 2, 999.999, "1.00E+03"},
        {VAL_ENGINEERING_FORMAT, 1, -0.0042, "-4.2E-03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both attributes are set for every row because the control keeps them from the row
        // before.
        ASSERT_EQ(SetCtrlAttribute(panel, TEST_INDICATOR, ATTR_FORMAT, c.format), UIENoError);
        ASSERT_EQ(SetCtrlAttribute(panel, TEST_INDICATOR, ATTR_PRECISION, c.precision), UIENoError);
        SetCtrlVal(panel, TEST_INDICATOR, c.value);
        EXPECT_EQ(shownText(TEST_INDICATOR), c.text);
    }
    // Still the format of the table's last row; reordering the rows would change what is expected
    // here.
    int format = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, TEST_INDICATOR, ATTR_FORMAT, &format), UIENoError);
    EXPECT_EQ(format, VAL_ENGINEERING_FORMAT);
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_INDICATOR, ATTR_PRECISION, 16), UIEBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_RING, ATTR_FORMAT, VAL_DECIMAL_FORMAT), UIEBadAttribute);
}

TEST_F(Values, AttributesChangeWhatTheOperatorSees) {
    // The field and its caption are separate widgets, so dimming and hiding are checked on both.
    QWidget* field = rxui::controlField(panel, TEST_DOUBLE);
    auto* caption = qobject_cast<QLabel*>(rxui::controlCaption(panel, TEST_DOUBLE));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Double (V)");

    EXPECT_EQ(SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_DIMMED, 1), UIENoError);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(caption->isEnabled());
    int dimmed = 0;
    GetCtrlAttribute(panel, TEST_DOUBLE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_DIMMED, 0);
    EXPECT_TRUE(field->isEnabled());

    // Taken before hiding, to compare once the control is back. Events are processed before the
    // comparison so that a pending layout pass has run and a shift would be seen.
    const QRect before = field->geometry();
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_VISIBLE, 0), UIENoError);
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(caption->isVisible());
    SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_VISIBLE, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->geometry(), before) << "a hidden control keeps its place";

    EXPECT_EQ(SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_LABEL_TEXT, "Offset (V)"), UIENoError);
    EXPECT_EQ(caption->text(), "Offset (V)");
    // A toggle carries its label as the text of the button itself, not in a caption beside it.
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_TOGGLE, ATTR_LABEL_TEXT, "Abort"), UIENoError);
    EXPECT_EQ(qobject_cast<QPushButton*>(rxui::controlInput(panel, TEST_TOGGLE))->text(), "Abort");
    char label[16];
    EXPECT_EQ(GetCtrlAttribute(panel, TEST_TOGGLE, ATTR_LABEL_TEXT, label), UIENoError);
    EXPECT_STREQ(label, "Abort");
    // A value of the wrong type for an attribute is reported as a bad attribute, not as the type
    // mismatch that SetCtrlVal gives.
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_LABEL_TEXT, 3), UIEBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_DIMMED, "yes"), UIEBadAttribute);

    EXPECT_EQ(SetCtrlAttribute(panel, TEST_LED, ATTR_ON_COLOR, VAL_RED), UIENoError);
    int color = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, TEST_LED, ATTR_ON_COLOR, &color), UIENoError);
    EXPECT_EQ(color, VAL_RED);
    // One more than 0xFFFFFF, the largest colour that fits in 24 bits.
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_LED, ATTR_ON_COLOR, 0x1000000), UIEBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(panel, TEST_STRING, ATTR_ON_COLOR, VAL_RED), UIEBadAttribute);

    EXPECT_EQ(SetCtrlAttribute(panel, TEST_DOUBLE, ATTR_CTRL_MODE, VAL_INDICATOR), UIENoError);
    EXPECT_TRUE(
        qobject_cast<QAbstractSpinBox*>(rxui::controlInput(panel, TEST_DOUBLE))->isReadOnly());
    int type = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, TEST_SHORT, ATTR_DATA_TYPE, &type), UIENoError);
    EXPECT_EQ(type, VAL_SHORT_INTEGER);
    int length = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, TEST_STRING, ATTR_MAX_ENTRY_LENGTH, &length), UIENoError);
    EXPECT_EQ(length, 10);
}

TEST_F(Values, GroupShowsItsNoteOnceEveryControlIsHidden) {
    // Hides all of the group's controls but TEST_EDIT, so the note must stay hidden until that
    // last one goes too.
    for (int id : {TEST_LED, TEST_BOX, TEST_STRING, TEST_COMMAND, TEST_TEXT})
        SetCtrlAttribute(panel, id, ATTR_VISIBLE, 0);
    // The note is looked up by its text among all labels of the window; findChildren returns
    // hidden widgets as well.
    QLabel* note = nullptr;
    for (QLabel* label : rxui::panelWindow(panel)->findChildren<QLabel*>()) {
        if (label->text() == "all hidden") note = label;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible()) << "one control is still shown";
    SetCtrlAttribute(panel, TEST_EDIT, ATTR_VISIBLE, 0);
    EXPECT_TRUE(note->isVisible());
    SetCtrlAttribute(panel, TEST_BOX, ATTR_VISIBLE, 1);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(rxui::controlField(panel, TEST_BOX)->isVisible());
}

TEST_F(Values, DimmingAPanelLeavesItsMenuBarAndChildPanelsLive) {
    // Loaded with the test panel as its parent, which the dimming and the discarding below both
    // depend on.
    const int child = LoadPanel(panel, fixture("controls.uir").c_str(), CHILD);
    ASSERT_GT(child, 0);
    DisplayPanel(child);
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_DIMMED, 1), UIENoError);
    EXPECT_FALSE(rxui::controlField(panel, TEST_INT)->isEnabled());
    // Qt disables the children of a disabled widget, so disabling the whole window would take the
    // menu bar with it.
    EXPECT_TRUE(rxui::panelWindow(panel)->findChild<QMenuBar*>()->isEnabled());
    EXPECT_TRUE(rxui::controlField(child, CHILD_DONE)->isEnabled());
    int dimmed = 0;
    GetPanelAttribute(panel, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    SetPanelAttribute(panel, ATTR_DIMMED, 0);
    EXPECT_TRUE(rxui::controlField(panel, TEST_INT)->isEnabled());

    EXPECT_EQ(SetPanelAttribute(panel, ATTR_TITLE, "RX4160A - no instrument"), UIENoError);
    char title[64];
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_TITLE, title), UIENoError);
    EXPECT_STREQ(title, "RX4160A - no instrument");
    // Qt hides a window when its flags change, so it has to be shown again afterwards.
    EXPECT_EQ(SetPanelAttribute(child, ATTR_CAN_MINIMIZE, 0), UIENoError);
    EXPECT_TRUE(rxui::panelWindow(child)->isVisible())
        << "changing window decorations keeps it shown";

    // Kept to the end, since it makes both handles invalid.
    EXPECT_EQ(DiscardPanel(panel), UIENoError);
    EXPECT_EQ(DisplayPanel(child), UIEBadPanelHandle) << "a child goes with its parent";
}

TEST_F(Values, RingsSelectByValueAndKeepTheirSelection) {
    int value = 0;
    EXPECT_EQ(GetCtrlVal(panel, TEST_RING, &value), UIENoError);
    EXPECT_EQ(value, 2) << "the resource default";
    EXPECT_EQ(SetCtrlVal(panel, TEST_RING, 3), UIENoError);
    // Starts at a value that is neither an index nor the -1 of an empty list, so a call that wrote
    // nothing would be noticed.
    int index = -5;
    GetCtrlIndex(panel, TEST_RING, &index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(SetCtrlVal(panel, TEST_RING, 7), UIEValueNotInList);
    GetCtrlIndex(panel, TEST_RING, &index);
    EXPECT_EQ(index, 2) << "a refused value leaves the selection";

    // The selected item moves from index 2 to index 3, and its value 3 stays the one read back.
    EXPECT_EQ(InsertListItem(panel, TEST_RING, 0, "zero", 0), UIENoError);
    GetCtrlVal(panel, TEST_RING, &value);
    EXPECT_EQ(value, 3) << "inserting before the selection keeps its item";
    EXPECT_EQ(InsertListItem(panel, TEST_RING, 0, "half", 0.5), UIETypeMismatch);
    EXPECT_EQ(InsertListItem(panel, TEST_RING, 9, "far", 9), UIEIndexOutOfRange);
    char label[8];
    EXPECT_EQ(GetLabelFromIndex(panel, TEST_RING, 0, label), UIENoError);
    EXPECT_STREQ(label, "zero");
    // The ring now has four items, so 3 is the last valid index.
    EXPECT_EQ(GetLabelFromIndex(panel, TEST_RING, 4, label), UIEIndexOutOfRange);

    // The range ring's rebuild: emptied, refilled, set by value.
    EXPECT_EQ(DeleteListItem(panel, TEST_REAL_RING, 0, -1), UIENoError);
    int count = -1;
    GetNumListItems(panel, TEST_REAL_RING, &count);
    EXPECT_EQ(count, 0);
    GetCtrlIndex(panel, TEST_REAL_RING, &index);
    EXPECT_EQ(index, -1);
    double real = 0;
    EXPECT_EQ(GetCtrlVal(panel, TEST_REAL_RING, &real), UIEIndexOutOfRange);
    EXPECT_EQ(DeleteListItem(panel, TEST_REAL_RING, 0, -1), UIENoError) << "emptying an empty ring";
    // The -1.0 of the last item is an ordinary value to select by, unrelated to the -1 passed as
    // an index, which appends.
    for (auto [name, range] :
         {std::pair{"1A", 1.0}, {"100mA", 0.1}, {"10mA", 0.01}, {"Auto Range", -1.0}}) {
        ASSERT_EQ(InsertListItem(panel, TEST_REAL_RING, -1, name, range), UIENoError);
    }
    EXPECT_EQ(InsertListItem(panel, TEST_REAL_RING, -1, "2A", 2), UIENoError)
        << "a whole number fits a double ring";
    EXPECT_EQ(SetCtrlVal(panel, TEST_REAL_RING, -1.0), UIENoError);
    GetCtrlIndex(panel, TEST_REAL_RING, &index);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(SetCtrlVal(panel, TEST_REAL_RING, 0.1), UIENoError);
    GetCtrlVal(panel, TEST_REAL_RING, &real);
    EXPECT_EQ(real, 0.1);
    // Removes two items from index 1 on, 100mA and 10mA, the selected one among them. 1A, Auto
    // Range and 2A remain, so index 2 now holds 2.0 and index 3 is out of range.
    EXPECT_EQ(DeleteListItem(panel, TEST_REAL_RING, 1, 2), UIENoError);
    GetNumListItems(panel, TEST_REAL_RING, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetValueFromIndex(panel, TEST_REAL_RING, 2, &real), UIENoError);
    EXPECT_EQ(real, 2.0);
    EXPECT_EQ(SetCtrlIndex(panel, TEST_REAL_RING, 3), UIEIndexOutOfRange);
}

TEST_F(Values, TextRingsAndListsHoldResourceNames) {
    EXPECT_EQ(ClearListCtrl(panel, TEST_LIST), UIENoError);
    // Each name serves as both label and value, so the value read and the label at the selected
    // index must agree.
    for (const char* name : {"VXI0::24::INSTR", "GPIB-VXI0::8::INSTR"}) {
        ASSERT_EQ(InsertListItem(panel, TEST_LIST, -1, name, name), UIENoError);
    }
    EXPECT_EQ(InsertListItem(panel, TEST_LIST, -1, "x", 3), UIETypeMismatch);
    EXPECT_EQ(SetCtrlIndex(panel, TEST_LIST, 1), UIENoError);
    char name[32];
    EXPECT_EQ(GetCtrlVal(panel, TEST_LIST, name), UIENoError);
    EXPECT_STREQ(name, "GPIB-VXI0::8::INSTR");
    int index = 0;
    GetCtrlIndex(panel, TEST_LIST, &index);
    EXPECT_EQ(GetLabelFromIndex(panel, TEST_LIST, index, name), UIENoError);
    EXPECT_STREQ(name, "GPIB-VXI0::8::INSTR");

    EXPECT_EQ(SetCtrlVal(panel, TEST_TEXT_RING, "VXI0::24::INSTR"), UIENoError);
    EXPECT_EQ(SetCtrlVal(panel, TEST_TEXT_RING, "VXI0::25::INSTR"), UIEValueNotInList);
    EXPECT_EQ(GetValueFromIndex(panel, TEST_TEXT_RING, 0, name, sizeof name), UIENoError);
    EXPECT_STREQ(name, "VXI0::24::INSTR");
}

TEST_F(Values, TextBoxesHoldLines) {
    // Reads the box line by line through the public calls. Should the count call write nothing,
    // the count stays -1 and the result is empty, unlike a fresh box with its one empty line.
    auto lines = [&] {
        int count = -1;
        GetNumTextBoxLines(panel, TEST_BOX, &count);
        std::vector<std::string> all;
        for (int i = 0; i < count; ++i) {
            char line[64];
            GetTextBoxLine(panel, TEST_BOX, i, line);
            all.emplace_back(line);
        }
        return all;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines(), Lines{""}) << "a fresh box holds one empty line";
    EXPECT_EQ(ReplaceTextBoxLine(panel, TEST_BOX, 0, "driver 1.0"), UIENoError);
    EXPECT_EQ(lines(), Lines{"driver 1.0"});

    // Readings: emptied, a line per reading, then the empty line the emptied box held removed.
    EXPECT_EQ(ResetTextBox(panel, TEST_BOX, ""), UIENoError);
    // Each insertion at i pushes the box's empty line down by one, so after three readings it sits
    // at index 3.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(
            InsertTextBoxLine(panel, TEST_BOX, i,
                              (std::to_string(i) + ".500000 (" + std::to_string(i) + ")").c_str()),
            UIENoError);
    }
    EXPECT_EQ(DeleteTextBoxLine(panel, TEST_BOX, 3), UIENoError);
    EXPECT_EQ(lines(), (Lines{"0.500000 (0)", "1.500000 (1)", "2.500000 (2)"}));

    // An index of -1 appends when inserting, but is refused when replacing, as checked below.
    EXPECT_EQ(InsertTextBoxLine(panel, TEST_BOX, -1, "end"), UIENoError);
    EXPECT_EQ(DeleteTextBoxLine(panel, TEST_BOX, 0), UIENoError);
    EXPECT_EQ(lines(), (Lines{"1.500000 (1)", "2.500000 (2)", "end"}));
    EXPECT_EQ(DeleteTextBoxLine(panel, TEST_BOX, 3), UIEIndexOutOfRange);
    EXPECT_EQ(InsertTextBoxLine(panel, TEST_BOX, 5, "x"), UIEIndexOutOfRange);
    EXPECT_EQ(ReplaceTextBoxLine(panel, TEST_BOX, -1, "x"), UIEIndexOutOfRange);

    // A reply into a reset box.
    ResetTextBox(panel, TEST_BOX, "");
    // The reset box's empty line stays behind the reply, which is why the whole text ends in a
    // newline.
    InsertTextBoxLine(panel, TEST_BOX, 0, "RX4160A,0,1.14");
    EXPECT_EQ(lines().front(), "RX4160A,0,1.14");
    char text[64];
    EXPECT_EQ(GetCtrlVal(panel, TEST_BOX, text), UIENoError);
    EXPECT_STREQ(text, "RX4160A,0,1.14\n");
    EXPECT_EQ(SetCtrlVal(panel, TEST_BOX, "a\nb"), UIENoError);
    EXPECT_EQ(lines(), (Lines{"a", "b"}));
}

TEST_F(Values, MenuItemsAndMenusDimOneByOne) {
    const int bar = GetPanelMenuBar(panel);
    ASSERT_GT(bar, 0);
    EXPECT_NE(bar, panel);
    EXPECT_EQ(SetMenuBarAttribute(bar, BAR_OPEN, ATTR_DIMMED, 1), UIENoError);
    EXPECT_FALSE(rxui::menuItemAction(bar, BAR_OPEN)->isEnabled());
    EXPECT_TRUE(rxui::menuItemAction(bar, BAR_CLOSE)->isEnabled());
    int dimmed = 0;
    GetMenuBarAttribute(bar, BAR_OPEN, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    // A menu is dimmed by its own id through the same call as an item.
    EXPECT_EQ(SetMenuBarAttribute(bar, BAR_FILE, ATTR_DIMMED, 1), UIENoError);
    EXPECT_FALSE(rxui::menuItemAction(bar, BAR_FILE)->isEnabled());
    EXPECT_EQ(SetMenuBarAttribute(bar, 77, ATTR_DIMMED, 1), UIEBadMenuItemId);
    EXPECT_EQ(SetMenuBarAttribute(panel + 1000, BAR_OPEN, ATTR_DIMMED, 1), UIEBadMenuBarHandle);
    EXPECT_EQ(SetMenuBarAttribute(bar, BAR_OPEN, ATTR_ITEM_NAME, "Open first"), UIENoError);
    EXPECT_EQ(rxui::menuItemAction(bar, BAR_OPEN)->text(), "Open first");
    // This panel has no menu bar, which is reported as handle 0.
    const int child = LoadPanel(0, fixture("controls.uir").c_str(), CHILD);
    EXPECT_EQ(GetPanelMenuBar(child), 0);
}

TEST(FindPattern, FindsTextInsideItsWindow) {
    struct Case {
        const char* buffer;
        int start;
        int bytes;
        const char* pattern;
        int caseSensitive;
        int fromRight;
        int found;
    };
    // A byte count of -1 searches to the end, and the result counts from the start of the buffer,
    // not of the window: "a?b?c" from 2 gives 3. Two bytes from 0 cover "a?" and give 1; one byte
    // from 2 covers only "b" and gives -1. Searching from the right finds the last match. A start
    // past the end and an empty pattern both give -1.
    const Case cases[] = {
        {"*IDN?", 0, -1, "?", 0, 0, 4},        {"*RST", 0, -1, "?", 0, 0, -1},
        {"CALC:NOR 1", 0, -1, "nor", 0, 0, 5}, {"CALC:NOR 1", 0, -1, "nor", 1, 0, -1},
        {"a?b?c", 0, -1, "?", 0, 1, 3},        {"a?b?c", 2, -1, "?", 0, 0, 3},
        {"a?b?c", 0, 2, "?", 0, 0, 1},         {"a?b?c", 2, 1, "?", 0, 0, -1},
        {"abc", 4, -1, "a", 0, 0, -1},         {"abc", 0, -1, "", 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buffer) + " / " + c.pattern);
        EXPECT_EQ(FindPattern(c.buffer, c.start, c.bytes, c.pattern, c.caseSensitive, c.fromRight),
                  c.found);
    }
    EXPECT_EQ(FindPattern(nullptr, 0, -1, "?", 0, 0), -1);
}

}  // namespace
