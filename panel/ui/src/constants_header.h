// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The C++ header of a resource file's constants: resource numbers of its panels, ids of their
// controls, menu bars, menus and menu items, as the program addresses them.

#include <string>

#include "resource_model.h"

namespace rxui {

std::string constantsHeader(const ResourceFile& file);

}  // namespace rxui
