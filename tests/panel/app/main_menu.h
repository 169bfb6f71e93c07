// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The main panel's menu items by what they need: the three that open instruments, live only
// while none is open, and the commands that act on an open instrument.

#include <Rxpanel.h>

inline constexpr int kInitializationItems[] = {MENUBAR_INIT_FIRST, MENUBAR_INIT_SELECT,
                                               MENUBAR_INIT_ALL};
inline constexpr int kInstrumentItems[] = {
    MENUBAR_CLOSE,     MENUBAR_RESET,   MENUBAR_SELF_TEST, MENUBAR_ERROR, MENUBAR_REVISIONS,
    MENUBAR_DIRECT_IO, MENUBAR_TRIGGER, MENUBAR_SAMPLE,    MENUBAR_CAL,   MENUBAR_CAL_LIN};
