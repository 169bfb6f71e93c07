// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Turns one panel of a resource file into its window, controls and menu bar.

#include "resource_model.h"

namespace rxui {

// Returns the new panel's handle, or a negative code (an unregistered callback, a bad parent)
// with nothing built.
int buildPanel(const ResourceFile& file, const PanelSpec& spec, int parent);

}  // namespace rxui
