// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Binds every callback the resource files name to its function; run before the first panel is
// loaded.
void registerPanelCallbacks();
