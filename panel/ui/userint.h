// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The user-interface operations the front panel is written against: panels loaded by resource
// number from the panel resource files, controls addressed by panel handle and control constant,
// callbacks bound by name through one registry, message and prompt popups, and the event loop.
// Implemented on Qt 6 Widgets. Everything runs on the one user-interface thread.
//
// Results: 0 (UIENoError) or a positive value on success, a negative UIE... code on failure.
// A failing call changes nothing: no control, no output variable. GetUILErrorString gives the
// text of a code, GetUILErrorDetail the full story of the last failure (for a bad resource file:
// file, line and what is wrong).
//
// Events. A control callback receives EVENT_COMMIT when the operator has finished changing the
// control: chose a ring or list item (list boxes: double-click or Enter), confirmed a number or a
// text with Enter, left an edited number or text with a changed value (where the control commits
// on leaving, see the resource file), flipped a switch or toggle, or pressed a button. A value set
// by the program (SetCtrlVal, SetCtrlIndex, list and text-box edits) never raises an event. Besides
// the commit, controls receive EVENT_VAL_CHANGED when the operator changes a value and
// EVENT_GOT_FOCUS / EVENT_LOST_FOCUS; callbacks ignore what they do not act on. A panel callback
// receives EVENT_CLOSE when the operator closes the panel's window; the window stays until the
// callback discards or hides the panel. A menu callback runs on every selection of its item.

#include <cstddef>
#include <climits>

// Callbacks. The two event data words are 0 for the events this layer raises. A callback returns
// 0; a non-zero result from a control callback swallows a commit, so GetUserEvent does not see it.
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
using PanelCallbackPtr = int (*)(int panel, int event, void* callbackData, int eventData1,
                                 int eventData2);
using MenuCallbackPtr = void (*)(int menuBar, int menuItem, void* callbackData, int panel);

// Results.
inline constexpr int UIENoError = 0;
inline constexpr int UIEBadPanelHandle = -1;      // no loaded panel has this handle
inline constexpr int UIEBadControlId = -2;        // the panel has no control with this id
inline constexpr int UIEBadMenuBarHandle = -3;    // no menu bar has this handle
inline constexpr int UIEBadMenuItemId = -4;       // the menu bar has no menu or item with this id
inline constexpr int UIEFileNotFound = -5;        // the resource file is in none of its places
inline constexpr int UIEBadResourceFile = -6;     // the resource file has an error (see detail)
inline constexpr int UIEResourceNotFound = -7;    // the file has no panel with this resource number
inline constexpr int UIECallbackNotFound = -8;    // a callback name is not registered (see detail)
inline constexpr int UIETypeMismatch = -9;        // value of the wrong data type for the control
inline constexpr int UIEValueOutOfRange = -10;    // the value does not fit the variable
inline constexpr int UIEIndexOutOfRange = -11;    // no list item or text-box line at this index
inline constexpr int UIEValueNotInList = -12;     // the ring has no item with this value
inline constexpr int UIEBadAttribute = -13;       // attribute not valid here, or of another type
inline constexpr int UIETextTruncated = -14;      // the text was longer than the buffer (see below)
inline constexpr int UIEBadArgument = -15;        // a null pointer or a meaningless argument
inline constexpr int UIEDuplicateCallback = -16;  // the name is registered for another function
inline constexpr int UIEBadParent = -17;          // the parent panel handle is not valid
inline constexpr int UIEWrongControlKind = -18;   // the operation does not apply to this control

// Events.
inline constexpr int EVENT_NONE = 0;
inline constexpr int EVENT_COMMIT = 1;
inline constexpr int EVENT_VAL_CHANGED = 2;
inline constexpr int EVENT_GOT_FOCUS = 3;
inline constexpr int EVENT_LOST_FOCUS = 4;
inline constexpr int EVENT_CLOSE = 11;

// Panel positions.
inline constexpr int VAL_AUTO_CENTER = INT_MIN;  // centre on the screen (child: on the parent)

// GetUserEvent wait modes.
inline constexpr int VAL_NO_WAIT = 0;
inline constexpr int VAL_WAIT = 1;

// PromptPopup result when the operator cancels.
inline constexpr int VAL_USER_CANCEL = 1;

// Colours, 0xRRGGBB.
inline constexpr int VAL_BLACK = 0x000000;
inline constexpr int VAL_WHITE = 0xFFFFFF;
inline constexpr int VAL_RED = 0xFF0000;
inline constexpr int VAL_GREEN = 0x00FF00;
inline constexpr int VAL_BLUE = 0x0000FF;
inline constexpr int VAL_YELLOW = 0xFFFF00;
inline constexpr int VAL_DK_GREEN = 0x008000;
inline constexpr int VAL_DK_RED = 0x800000;
inline constexpr int VAL_GRAY = 0x808080;
inline constexpr int VAL_LT_GRAY = 0xCCCCCC;

// Data types (ATTR_DATA_TYPE).
inline constexpr int VAL_NO_TYPE = 0;        // buttons
inline constexpr int VAL_INTEGER = 1;        // 32-bit signed
inline constexpr int VAL_SHORT_INTEGER = 2;  // 16-bit signed
inline constexpr int VAL_DOUBLE = 3;
inline constexpr int VAL_STRING = 4;

// Control modes (ATTR_CTRL_MODE).
inline constexpr int VAL_HOT = 1;        // the operator can change it
inline constexpr int VAL_INDICATOR = 2;  // shows a value only

// Numeric formats (ATTR_FORMAT). ATTR_PRECISION is the number of digits after the decimal point
// (floating point, scientific, engineering); the whole-number formats ignore it.
inline constexpr int VAL_DECIMAL_FORMAT = 0xFFF0;      // whole number, rounded: 1235
inline constexpr int VAL_HEX_FORMAT = 0xFFF1;          // whole number in hexadecimal: 4D3
inline constexpr int VAL_FLOATING_PT_FORMAT = 0xFFF2;  // fixed decimals: 1234.568
inline constexpr int VAL_SCIENTIFIC_FORMAT = 0xFFF3;   // 1.234568E+03
inline constexpr int VAL_ENGINEERING_FORMAT = 0xFFF4;  // exponent a multiple of 3: 1.234568E+03

// Control attributes (SetCtrlAttribute / GetCtrlAttribute); the type of the value in brackets.
inline constexpr int ATTR_DIMMED = 1;      // [int] 1 greys the control out and blocks input
inline constexpr int ATTR_VISIBLE = 2;     // [int] 0 hides it; its place stays reserved
inline constexpr int ATTR_LABEL_TEXT = 3;  // [text] the caption; a button's or LED's text
inline constexpr int ATTR_ON_COLOR = 4;    // [int colour] LED colour while its value is not 0
inline constexpr int ATTR_OFF_COLOR = 5;   // [int colour] LED colour while its value is 0
inline constexpr int ATTR_TEXT_COLOR = 6;  // [int colour] colour of the control's value text
inline constexpr int ATTR_FORMAT = 7;      // [int] numeric display format, VAL_..._FORMAT
inline constexpr int ATTR_PRECISION = 8;   // [int] 0 to 15 digits after the decimal point
inline constexpr int ATTR_MIN_VALUE = 9;   // [double] lowest value the operator can enter
inline constexpr int ATTR_MAX_VALUE = 10;  // [double] highest value the operator can enter
inline constexpr int ATTR_DATA_TYPE = 11;  // [int, read only] VAL_INTEGER, ..., VAL_STRING
inline constexpr int ATTR_CTRL_MODE = 12;  // [int] VAL_HOT or VAL_INDICATOR
inline constexpr int ATTR_MAX_ENTRY_LENGTH = 13;  // [int, read only] longest text a string takes

// Panel attributes (SetPanelAttribute / GetPanelAttribute).
// ATTR_DIMMED [int]: greys out every control of the panel and its menu bar and blocks their input,
// except the menu items the resource file marks live=1 (and the menus holding them), which keep
// their own dimmed state; child panels stay as they are. Menu items are also dimmed one by one
// with SetMenuBarAttribute; GetMenuBarAttribute reports that state of the item's own.
// ATTR_VISIBLE [int]: shown or hidden, as DisplayPanel and HidePanel.
inline constexpr int ATTR_TITLE = 20;               // [text] window title
inline constexpr int ATTR_SIZABLE = 21;             // [int] the operator may resize the window
inline constexpr int ATTR_CAN_MINIMIZE = 22;        // [int] the window has a minimise button
inline constexpr int ATTR_CAN_MAXIMIZE = 23;        // [int] the window has a maximise button
inline constexpr int ATTR_CLOSE_ITEM_VISIBLE = 24;  // [int] the window has a close button
inline constexpr int ATTR_TOP = 25;                 // [int, read only] position and size in pixels
inline constexpr int ATTR_LEFT = 26;
inline constexpr int ATTR_WIDTH = 27;
inline constexpr int ATTR_HEIGHT = 28;

// Menu bar attributes (SetMenuBarAttribute / GetMenuBarAttribute), on a menu or an item.
// ATTR_DIMMED [int]: a dimmed menu cannot be opened, a dimmed item cannot be selected.
inline constexpr int ATTR_ITEM_NAME = 30;  // [text] the menu's or item's text
inline constexpr int ATTR_CHECKED = 31;    // [int] check mark beside an item

// Graph attributes (SetCtrlAttribute / GetCtrlAttribute on a graph).
inline constexpr int ATTR_X_TITLE = 40;  // [text] the title under the x axis
inline constexpr int ATTR_Y_TITLE = 41;  // [text] the title beside the y axis

// What GetGraphPoints reads.
inline constexpr int VAL_GRAPH_TRACE = 0;
inline constexpr int VAL_GRAPH_MARKS = 1;
inline constexpr int VAL_GRAPH_BARS = 2;  // x: a bar's left edge, y: its count

// ---- Callback registry ---------------------------------------------------------------------
// Every callback a resource file names is looked up here when its panel is loaded; a name that is
// not registered, or registered for another kind of callback, fails the load with
// UIECallbackNotFound. Register before loading. Registering the same function under the same name
// again is harmless; another function under a taken name gives UIEDuplicateCallback.
int RegisterCallback(const char* name, CtrlCallbackPtr callback);
int RegisterCallback(const char* name, PanelCallbackPtr callback);
int RegisterCallback(const char* name, MenuCallbackPtr callback);

// ---- Panels --------------------------------------------------------------------------------
// Loads panel `resourceId` of the resource file `fileName` and returns its handle (> 0), or a
// negative code. `parent` 0 loads a top-level window; a panel handle loads a child panel, a
// window that floats over its parent, is discarded with it and stays live when the parent is
// dimmed. A relative file name is looked up beside the executable, then in the installed data
// directory (<prefix>/share/rx4160). The panel starts hidden. Each load makes a new copy with a
// new handle; handles are never reused.
int LoadPanel(int parent, const char* fileName, int resourceId);
// Shows the panel (and raises it). Negative for a bad handle.
int DisplayPanel(int panel);
int HidePanel(int panel);
// Destroys the panel, its child panels and its menu bar; their handles become invalid. Safe to
// call from one of the panel's own callbacks.
int DiscardPanel(int panel);
// Moves the panel's window; VAL_AUTO_CENTER for either coordinate centres it that way. The window
// is kept on the screen. A panel the program never placed opens centred on its parent, or (a
// top-level panel) on the oldest panel shown, the application's main window.
int SetPanelPos(int panel, int top, int left);
int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, const char* value);
int GetPanelAttribute(int panel, int attribute, int* value);
int GetPanelAttribute(int panel, int attribute, char* buffer, std::size_t capacity);
template <std::size_t N>
int GetPanelAttribute(int panel, int attribute, char (&buffer)[N]) {
    return GetPanelAttribute(panel, attribute, buffer, N);
}
// The handle of the panel's menu bar (> 0), 0 when it has none, negative for a bad panel.
int GetPanelMenuBar(int panel);
int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int value);
int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, const char* value);
int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int* value);

// ---- Control values ------------------------------------------------------------------------
// A control holds a value of its declared data type (ATTR_DATA_TYPE). A number is converted to
// it when it fits: any integer into an integer or double control; a double into a double
// control only. Into a variable: an integer value into any integer or double variable that holds
// it (otherwise UIEValueOutOfRange), a double value into a double only. Text only with text.
// Rings and lists: the value selects the item with exactly that value (UIEValueNotInList when
// none has it); getting gives the selected item's value (UIEIndexOutOfRange when empty).
// Numerics: the program may set any finite value, also outside the operator's entry range
// (a value that is not finite gives UIEValueOutOfRange).
// LEDs, switches and toggle buttons hold an int. A text box's value is its whole text (lines
// joined by line feeds); setting it replaces the text. Command buttons hold no value.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char* value);
int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, short* value);
int GetCtrlVal(int panel, int control, unsigned short* value);
int GetCtrlVal(int panel, int control, double* value);
// Text into a buffer of `capacity` bytes: always terminated inside it. A longer text is cut at a
// character boundary and UIETextTruncated is returned with the cut text in the buffer.
int GetCtrlVal(int panel, int control, char* buffer, std::size_t capacity);
template <std::size_t N>
int GetCtrlVal(int panel, int control, char (&buffer)[N]) {
    return GetCtrlVal(panel, control, buffer, N);
}

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* value);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);
int GetCtrlAttribute(int panel, int control, int attribute, char* buffer, std::size_t capacity);
template <std::size_t N>
int GetCtrlAttribute(int panel, int control, int attribute, char (&buffer)[N]) {
    return GetCtrlAttribute(panel, control, attribute, buffer, N);
}

// Gives the control the input focus (and raises its window).
int SetActiveCtrl(int panel, int control);
// The id of the control that has the input focus in the panel, 0 when none has.
int GetActiveCtrl(int panel);

// ---- Rings and list boxes ------------------------------------------------------------------
// `index` -1 appends. The value must suit the ring's data type as for SetCtrlVal. Inserting into
// an empty ring selects the new item; otherwise the selection stays on its item.
int InsertListItem(int panel, int control, int index, const char* label, int value);
int InsertListItem(int panel, int control, int index, const char* label, double value);
int InsertListItem(int panel, int control, int index, const char* label, const char* value);
// Deletes `count` items from `index`; count -1 deletes to the end.
int DeleteListItem(int panel, int control, int index, int count);
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int* count);
int SetCtrlIndex(int panel, int control, int index);
// The selected item's index, -1 when the ring is empty.
int GetCtrlIndex(int panel, int control, int* index);
int GetLabelFromIndex(int panel, int control, int index, char* buffer, std::size_t capacity);
template <std::size_t N>
int GetLabelFromIndex(int panel, int control, int index, char (&buffer)[N]) {
    return GetLabelFromIndex(panel, control, index, buffer, N);
}
int GetValueFromIndex(int panel, int control, int index, int* value);
int GetValueFromIndex(int panel, int control, int index, double* value);
int GetValueFromIndex(int panel, int control, int index, char* buffer, std::size_t capacity);

// ---- Text boxes ----------------------------------------------------------------------------
// A text box holds lines; an empty text box holds one empty line, as does one reset with "".
// Replaces the whole text (line feeds start new lines).
int ResetTextBox(int panel, int control, const char* text);
// Inserts a line before line `index`; `index` -1 or the number of lines appends.
int InsertTextBoxLine(int panel, int control, int index, const char* text);
int ReplaceTextBoxLine(int panel, int control, int index, const char* text);
int DeleteTextBoxLine(int panel, int control, int index);
int GetNumTextBoxLines(int panel, int control, int* count);
int GetTextBoxLine(int panel, int control, int index, char* buffer, std::size_t capacity);
template <std::size_t N>
int GetTextBoxLine(int panel, int control, int index, char (&buffer)[N]) {
    return GetTextBoxLine(panel, control, index, buffer, N);
}

// ---- Graphs --------------------------------------------------------------------------------
// A graph draws one trace (x ascending) or the bars of a histogram, marked points over it, and
// two limit lines: horizontal over a trace, upright over bars. The x axis spans the data; the y
// axis follows it (and the limits) unless SetGraphYRange fixes it. The operator zooms with a
// dragged rectangle and goes back with a right click; the cursor shows the nearest point.
// Each call replaces what it draws. Points must be finite (UIEValueOutOfRange).
int PlotTrace(int panel, int control, const double* x, const double* y, int count);
int PlotMarks(int panel, int control, const double* x, const double* y, int count);
// `counts[i]` values fall in [first + i * width, first + (i + 1) * width); width > 0.
int PlotBars(int panel, int control, const double* counts, int bins, double first, double width);
int SetGraphLimits(int panel, int control, int shown, double lower, double upper);
// autoScale 0 fixes the y axis to [min, max] (min < max); 1 lets it follow the data again.
int SetGraphYRange(int panel, int control, int autoScale, double min, double max);
// The points drawn, VAL_GRAPH_...: up to `capacity` into x and y, and how many there are.
int GetGraphPoints(int panel, int control, int which, double* x, double* y, int capacity,
                   int* count);
int GetGraphLimits(int panel, int control, int* shown, double* lower, double* upper);

// ---- Popups --------------------------------------------------------------------------------
// A modal message box with an OK button; returns when the operator has acknowledged it. The text
// is shown as plain text.
int MessagePopup(const char* title, const char* message);
// A modal prompt for one line of text, at most `maxResponseLength` characters, into `response`
// (which must hold maxResponseLength + 1 bytes). Returns 0 when the operator confirmed,
// VAL_USER_CANCEL (response empty) when cancelled. Where the title or the message asks for a
// password or security code the entry is masked.
int PromptPopup(const char* title, const char* message, char* response, int maxResponseLength);

// A modal dialog for the name of a file to write, starting at `defaultName` (a name or a path)
// and offering the files `filter` names ("CSV files (*.csv);;JSON files (*.json)"). Returns 0
// with the chosen path in `path`, VAL_USER_CANCEL (path empty) when cancelled, and
// UIETextTruncated (path empty) for a path longer than the buffer holds. The popup hook answers
// it as a prompt.
int FileSelectPopup(const char* title, const char* defaultName, const char* filter, char* path,
                    std::size_t capacity);
template <std::size_t N>
int FileSelectPopup(const char* title, const char* defaultName, const char* filter,
                    char (&path)[N]) {
    return FileSelectPopup(title, defaultName, filter, path, N);
}

// ---- Images --------------------------------------------------------------------------------
// Writes a PNG of the panel's window (without the window manager's frame) to `fileName`;
// UIEFileNotFound when the file cannot be written.
int SavePanelImage(int panel, const char* fileName);

// ---- Data files ----------------------------------------------------------------------------
// The path of a file installed with the program's resource files (found as LoadPanel finds
// them), or UIEFileNotFound; UIETextTruncated (nothing stored) for a buffer too small.
int GetDataFilePath(const char* name, char* path, std::size_t capacity);

// ---- Settings ------------------------------------------------------------------------------
// What the program remembers between runs, in the user's settings file
// ($XDG_CONFIG_HOME/RX4160A/rxpanel.conf). Keys are "group/name". A key never set reads as "".
int SetSettingText(const char* key, const char* value);
int GetSettingText(const char* key, char* buffer, std::size_t capacity);
template <std::size_t N>
int GetSettingText(const char* key, char (&buffer)[N]) {
    return GetSettingText(key, buffer, N);
}
// The panel window's size and place under `key`; restoring returns 1 when it was restored, 0
// when nothing usable was kept (the window stays as it is).
int SavePanelGeometry(int panel, const char* key);
int RestorePanelGeometry(int panel, const char* key);

// ---- Clipboard -----------------------------------------------------------------------------
int ClipboardPutText(const char* text);
// The clipboard's text, cut as GetCtrlVal cuts a text.
int ClipboardGetText(char* buffer, std::size_t capacity);

// ---- Event loop ----------------------------------------------------------------------------
// Runs the interface until QuitUserInterface; returns the code passed to it.
int RunUserInterface();
// Ends RunUserInterface once the callback that calls this (and all it is nested in) returns.
int QuitUserInterface(int code);
// Lets every pending event run, including the callbacks it raises (which may be the running
// callback itself, nested). For loops inside a callback.
int ProcessSystemEvents();
// Runs pending events like ProcessSystemEvents and returns the next commit event raised while a
// callback is running or while GetUserEvent itself runs: EVENT_COMMIT with its panel and control
// (for a menu selection: the menu bar and the item), or EVENT_NONE when there is none. The
// callbacks of those events have already run. With VAL_WAIT it waits until there is one (or
// until QuitUserInterface). Commits not taken are forgotten when the outermost callback returns.
// The outputs are 0 with EVENT_NONE; either may be null.
int GetUserEvent(int waitMode, int* panel, int* control);
// How many actions the operator has taken since the program started: commits of controls, menu
// selections and window closes. The program's own changes are never counted, so a routine run
// again by the program is told from one the operator asked for anew.
unsigned long GetOperatorActionCount();

// ---- Text search ---------------------------------------------------------------------------
// Index of the first occurrence of `pattern` in `buffer` from `startIndex` over `numberOfBytes`
// bytes (-1: to the terminator), or of the last one with `startFromRight`; -1 when not found,
// or when the arguments are meaningless.
int FindPattern(const char* buffer, int startIndex, int numberOfBytes, const char* pattern,
                int caseSensitive, int startFromRight);

// ---- Errors --------------------------------------------------------------------------------
const char* GetUILErrorString(int errorCode);
// Detail of the last failing operation ("Rxpanel.uir:42: unknown callback \"setRnage\""); empty
// after a success. Load failures are also written to the standard error stream.
const char* GetUILErrorDetail();
