// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Resource numbers and control ids of the panels in "Rxpanel.uir". The resource file is the
// authority on each control's kind, data type and callback; a test keeps the two in step, so
// every line below is a constant of that file.

// Calibration panel.
inline constexpr int CALPANEL = 1;
// Control ids start again at 2 on each panel, so an id means something only together with its
// panel: 2 is also PANEL_UUT and DIOPANEL_COMMAND. Pass the constant that carries the prefix of
// the panel in use.
inline constexpr int CALPANEL_CAL_COUNT = 2;
inline constexpr int CALPANEL_LFR = 3;
inline constexpr int CALPANEL_OFFSET = 4;
inline constexpr int CALPANEL_GAIN = 5;
// The ids of the MFG controls do not follow the numbers in their names: MFG35 is 6, MFG0 is 15,
// MFG1 is 16 and MFG6 is 17. Choose them by constant, not by arithmetic.
inline constexpr int CALPANEL_MFG35 = 6;
inline constexpr int CALPANEL_MFG34 = 7;
inline constexpr int CALPANEL_MFG33 = 8;
inline constexpr int CALPANEL_MFG31 = 9;
inline constexpr int CALPANEL_MFG30 = 10;
inline constexpr int CALPANEL_MFG8 = 11;
inline constexpr int CALPANEL_MFG7 = 12;
inline constexpr int CALPANEL_MFG5 = 13;
inline constexpr int CALPANEL_MFG4 = 14;
inline constexpr int CALPANEL_MFG0 = 15;
inline constexpr int CALPANEL_MFG1 = 16;
inline constexpr int CALPANEL_MFG6 = 17;
inline constexpr int CALPANEL_SECURE = 18;
// A separate control from CALPANEL_MFG2, which is 21; the store control lies between them.
inline constexpr int CALPANEL_MFG2_SEND = 19;
inline constexpr int CALPANEL_STORE = 20;  // dimmed while calibration is secured
inline constexpr int CALPANEL_MFG2 = 21;
inline constexpr int CALPANEL_DEFAULTS = 22;  // dimmed while calibration is secured
inline constexpr int CALPANEL_RESET = 23;     // dimmed while calibration is secured
// The linear calibration panel has an MFG21 as well, with id 18. On this panel 18 is
// CALPANEL_SECURE, so a wrong prefix compiles and reaches another control.
inline constexpr int CALPANEL_MFG21 = 24;

// Main panel.
inline constexpr int PANEL = 2;
inline constexpr int PANEL_UUT = 2;
inline constexpr int PANEL_STATUS = 3;
inline constexpr int PANEL_CONNECTED = 4;
inline constexpr int PANEL_SLOT = 5;
inline constexpr int PANEL_STATUS_BUTTON = 6;
inline constexpr int PANEL_READING = 7;
inline constexpr int PANEL_RESOLUTION = 8;
inline constexpr int PANEL_CALC_STATE = 9;
inline constexpr int PANEL_CALC_FUNC = 10;
inline constexpr int PANEL_UNITS = 11;
// Each of the three values has a partner ending in _LAST, but at no fixed distance: null is 12 and
// 14, upper 13 and 16, lower 15 and 17.
inline constexpr int PANEL_NULL_OFFSET = 12;
inline constexpr int PANEL_UPPER_LIMIT = 13;
inline constexpr int PANEL_NULL_LAST = 14;
inline constexpr int PANEL_LOWER_LIMIT = 15;
inline constexpr int PANEL_UPPER_LAST = 16;
inline constexpr int PANEL_LOWER_LAST = 17;
inline constexpr int PANEL_UPPER_TTLT = 18;
inline constexpr int PANEL_LOWER_TTLT = 19;
inline constexpr int PANEL_ACQUIRE = 20;
inline constexpr int PANEL_CALC_NOREAD = 21;
inline constexpr int PANEL_AVG_COUNT = 22;
inline constexpr int PANEL_AVERAGE = 23;
inline constexpr int PANEL_MAXIMUM = 24;
inline constexpr int PANEL_MINIMUM = 25;
inline constexpr int PANEL_UPPER_FAIL = 26;
inline constexpr int PANEL_LOWER_FAIL = 27;
inline constexpr int PANEL_CAL_ZERO = 28;
inline constexpr int PANEL_ZERO_VALUE = 29;
inline constexpr int PANEL_ZERO_VOLTS = 30;
// The ids jump from 30 to 38 here, and 42, 44 to 46, 52 and 56 have no constant either. A loop
// from the first id to the last would therefore meet numbers that are not named here.
inline constexpr int PANEL_CONTINUOUS = 38;
inline constexpr int PANEL_ARM_LED = 39;
inline constexpr int PANEL_TRIG_LED = 40;
inline constexpr int PANEL_MEAS_LED = 41;
inline constexpr int PANEL_READ_TYPE = 43;
inline constexpr int PANEL_NPLC = 47;
inline constexpr int PANEL_APERTURE = 48;
inline constexpr int PANEL_RANGE = 49;
inline constexpr int PANEL_FUNCTION = 50;
inline constexpr int PANEL_INPUT = 51;
inline constexpr int PANEL_MATH = 53;
// Offset and factor are each 3 below their _LAST partner, 54 and 57, 55 and 58. The null and limit
// controls above do not keep that distance, so code shared between them needs both ids.
inline constexpr int PANEL_MATH_OFFSET = 54;
inline constexpr int PANEL_MATH_FACTOR = 55;
inline constexpr int PANEL_MATH_OFFSET_LAST = 57;
inline constexpr int PANEL_MATH_FACTOR_LAST = 58;
inline constexpr int PANEL_BANDWIDTH = 59;
inline constexpr int PANEL_OVERFLOW = 60;
inline constexpr int PANEL_READINGS = 61;

// Linear calibration panel. MFGnn_i is entry i of manufacturing test nn.
inline constexpr int CALLINPANEL = 3;
// Entries run backwards, from 15 at id 2 to 0 at id 21, with other controls in between. 17 - i
// fits entries 15 to 12, but entry 11 is 7 and not 6, so going from entry to id takes a table.
inline constexpr int CALLINPANEL_MFG12_15 = 2;
inline constexpr int CALLINPANEL_MFG12_14 = 3;
inline constexpr int CALLINPANEL_MFG12_13 = 4;
inline constexpr int CALLINPANEL_MFG12_12 = 5;
// ACQUIRE, READING, UNITS and CONTINUOUS also exist on the main panel under other ids: 6, 8, 12
// and 49 here, 20, 7, 11 and 38 there. A handler serving both panels must choose by panel.
inline constexpr int CALLINPANEL_ACQUIRE = 6;
inline constexpr int CALLINPANEL_MFG12_11 = 7;
inline constexpr int CALLINPANEL_READING = 8;
inline constexpr int CALLINPANEL_MFG12_10 = 9;
inline constexpr int CALLINPANEL_MFG12_9 = 10;
inline constexpr int CALLINPANEL_MFG12_8 = 11;
inline constexpr int CALLINPANEL_UNITS = 12;
inline constexpr int CALLINPANEL_MFG12_7 = 13;
inline constexpr int CALLINPANEL_MFG12_6 = 14;
inline constexpr int CALLINPANEL_MFG12_5 = 15;
inline constexpr int CALLINPANEL_MFG12_4 = 16;
inline constexpr int CALLINPANEL_MFG12_3 = 17;
// Breaks into the run of test 12: entry 3 is 17 and entry 2 is 19.
inline constexpr int CALLINPANEL_MFG21 = 18;
inline constexpr int CALLINPANEL_MFG12_2 = 19;
inline constexpr int CALLINPANEL_MFG12_1 = 20;
inline constexpr int CALLINPANEL_MFG12_0 = 21;
// Test 11 is split: entries 15 and 14 are 22 and 23, entries 13 and 12 are 30 and 31, and only
// from entry 11 down does 45 - i hold, giving 34 for entry 11 and 45 for entry 0.
inline constexpr int CALLINPANEL_MFG11_15 = 22;
inline constexpr int CALLINPANEL_MFG11_14 = 23;
inline constexpr int CALLINPANEL_MFG32 = 28;
inline constexpr int CALLINPANEL_MFG23 = 29;
inline constexpr int CALLINPANEL_MFG11_13 = 30;
inline constexpr int CALLINPANEL_MFG11_12 = 31;
inline constexpr int CALLINPANEL_MFG22 = 32;
inline constexpr int CALLINPANEL_MFG20 = 33;
inline constexpr int CALLINPANEL_MFG11_11 = 34;
inline constexpr int CALLINPANEL_MFG11_10 = 35;
inline constexpr int CALLINPANEL_MFG11_9 = 36;
inline constexpr int CALLINPANEL_MFG11_8 = 37;
inline constexpr int CALLINPANEL_MFG11_7 = 38;
inline constexpr int CALLINPANEL_MFG11_6 = 39;
inline constexpr int CALLINPANEL_MFG11_5 = 40;
inline constexpr int CALLINPANEL_MFG11_4 = 41;
inline constexpr int CALLINPANEL_MFG11_3 = 42;
inline constexpr int CALLINPANEL_MFG11_2 = 43;
inline constexpr int CALLINPANEL_MFG11_1 = 44;
inline constexpr int CALLINPANEL_MFG11_0 = 45;
// Entries 15 to 13 of test 10 are at 61 - i. The CONTINUOUS control then takes 49, and from entry
// 12 down the ids are at 62 - i: 50 for entry 12, 62 for entry 0.
inline constexpr int CALLINPANEL_MFG10_15 = 46;
inline constexpr int CALLINPANEL_MFG10_14 = 47;
inline constexpr int CALLINPANEL_MFG10_13 = 48;
inline constexpr int CALLINPANEL_CONTINUOUS = 49;
inline constexpr int CALLINPANEL_MFG10_12 = 50;
inline constexpr int CALLINPANEL_MFG10_11 = 51;
inline constexpr int CALLINPANEL_MFG10_10 = 52;
inline constexpr int CALLINPANEL_MFG10_9 = 53;
inline constexpr int CALLINPANEL_MFG10_8 = 54;
inline constexpr int CALLINPANEL_MFG10_7 = 55;
inline constexpr int CALLINPANEL_MFG10_6 = 56;
inline constexpr int CALLINPANEL_MFG10_5 = 57;
inline constexpr int CALLINPANEL_MFG10_4 = 58;
inline constexpr int CALLINPANEL_MFG10_3 = 59;
inline constexpr int CALLINPANEL_MFG10_2 = 60;
inline constexpr int CALLINPANEL_MFG10_1 = 61;
inline constexpr int CALLINPANEL_MFG10_0 = 62;

// Direct I/O panel.
inline constexpr int DIOPANEL = 4;
inline constexpr int DIOPANEL_COMMAND = 2;
inline constexpr int DIOPANEL_SEND = 3;
inline constexpr int DIOPANEL_REPLY = 4;

// Revisions panel.
inline constexpr int REVPANEL = 5;
inline constexpr int REVPANEL_INSTR_REV = 2;
inline constexpr int REVPANEL_DRIVER_REV = 3;

// Status panel, a child of the main panel.
inline constexpr int STATPANEL = 6;
inline constexpr int STATPANEL_STB = 2;
// Bits 0, 1 and 3 have no constant. For bits 4 to 7 the id equals the bit number, but bit 2 is 3,
// so a loop over all eight bits would go wrong.
inline constexpr int STATPANEL_STB_BIT2 = 3;
inline constexpr int STATPANEL_STB_BIT4 = 4;
inline constexpr int STATPANEL_STB_BIT5 = 5;
inline constexpr int STATPANEL_STB_BIT6 = 6;
inline constexpr int STATPANEL_STB_BIT7 = 7;
inline constexpr int STATPANEL_ESR = 8;
// All eight bits are here in order, so the id is 9 plus the bit number: bit 5 is 14.
inline constexpr int STATPANEL_ESR_BIT0 = 9;
inline constexpr int STATPANEL_ESR_BIT1 = 10;
inline constexpr int STATPANEL_ESR_BIT2 = 11;
inline constexpr int STATPANEL_ESR_BIT3 = 12;
inline constexpr int STATPANEL_ESR_BIT4 = 13;
inline constexpr int STATPANEL_ESR_BIT5 = 14;
inline constexpr int STATPANEL_ESR_BIT6 = 15;
inline constexpr int STATPANEL_ESR_BIT7 = 16;
inline constexpr int STATPANEL_CONTINUOUS = 17;
inline constexpr int STATPANEL_ERROR = 18;
inline constexpr int STATPANEL_SRE_MASK = 19;
inline constexpr int STATPANEL_OPER_MASK = 20;
inline constexpr int STATPANEL_ESE_MASK = 21;
inline constexpr int STATPANEL_POLL = 22;
inline constexpr int STATPANEL_ERROR_QUERY = 23;
inline constexpr int STATPANEL_MASK_CLEAR = 24;
inline constexpr int STATPANEL_MASK_UPDATE = 25;
inline constexpr int STATPANEL_DONE = 26;

// Sample panel.
inline constexpr int SAMPPANEL = 7;
inline constexpr int SAMPPANEL_COUNT = 2;
inline constexpr int SAMPPANEL_TIMER = 3;
// Id 4 is skipped and has no constant.
inline constexpr int SAMPPANEL_SOURCE = 5;

// Trigger panel. The TTL line controls in line order 0 to 7 have the ids 11, 4, 10, 9, 8, 7, 6, 5.
inline constexpr int TRIGPANEL = 9;
// The panel numbers go from 7 to 9; 8 is not named here.
inline constexpr int TRIGPANEL_SOURCE = 2;
inline constexpr int TRIGPANEL_COUNT = 3;
inline constexpr int TRIGPANEL_TTLT1 = 4;
inline constexpr int TRIGPANEL_TTLT7 = 5;
inline constexpr int TRIGPANEL_TTLT6 = 6;
inline constexpr int TRIGPANEL_TTLT5 = 7;
inline constexpr int TRIGPANEL_TTLT4 = 8;
inline constexpr int TRIGPANEL_TTLT3 = 9;
inline constexpr int TRIGPANEL_TTLT2 = 10;
inline constexpr int TRIGPANEL_TTLT0 = 11;
inline constexpr int TRIGPANEL_DELAY_AUTO = 12;
inline constexpr int TRIGPANEL_DELAY = 13;
inline constexpr int TRIGPANEL_OUTP_SLOPE = 14;
inline constexpr int TRIGPANEL_SLOPE = 15;
inline constexpr int TRIGPANEL_BUFFER = 16;
inline constexpr int TRIGPANEL_OUTP_TEST = 17;

// Menu bar of the main panel. The initialization items are live only while no instrument is
// open; everything else acts on the current instrument.
inline constexpr int MENUBAR = 10;
// Menu items count from 1, unlike the controls, and run to 16 without a gap. They belong to
// MENUBAR and are no control ids: 4 is MENUBAR_INIT_ALL here but PANEL_CONNECTED on the main
// panel.
inline constexpr int MENUBAR_INSTRUMENT = 1;
// The three initialization items are 2 to 4. Their state is the opposite of the items from
// MENUBAR_CLOSE on, so opening or closing an instrument has to switch both groups.
inline constexpr int MENUBAR_INIT_FIRST = 2;
inline constexpr int MENUBAR_INIT_SELECT = 3;
inline constexpr int MENUBAR_INIT_ALL = 4;
inline constexpr int MENUBAR_CLOSE = 5;
inline constexpr int MENUBAR_RESET = 6;
inline constexpr int MENUBAR_SELF_TEST = 7;
inline constexpr int MENUBAR_ERROR = 8;
inline constexpr int MENUBAR_REVISIONS = 9;
inline constexpr int MENUBAR_DIRECT_IO = 10;
inline constexpr int MENUBAR_CONFIGURE = 11;
inline constexpr int MENUBAR_TRIGGER = 12;
inline constexpr int MENUBAR_SAMPLE = 13;
inline constexpr int MENUBAR_CALIBRATION = 14;
// Not the same item as MENUBAR_CALIBRATION, which is 14; the two names are easily mixed up.
inline constexpr int MENUBAR_CAL = 15;
inline constexpr int MENUBAR_CAL_LIN = 16;
