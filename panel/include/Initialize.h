// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Resource numbers and control ids of the panel in "Initialize.uir"; a test keeps the two in
// step.

// Instrument selection panel.
inline constexpr int INITPANEL = 1;
inline constexpr int INITPANEL_RESOURCE = 2;
inline constexpr int INITPANEL_OPTION1 = 3;
inline constexpr int INITPANEL_OPTION2 = 4;
inline constexpr int INITPANEL_OPEN = 5;
inline constexpr int INITPANEL_TYPED_NAME = 6;
