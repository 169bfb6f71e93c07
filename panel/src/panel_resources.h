// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The panel resource files; the user-interface layer finds them beside the program or in the
// installed data directory.
inline constexpr const char* kRxpanelResourceFile = "Rxpanel.uir";
inline constexpr const char* kInitializeResourceFile = "Initialize.uir";
