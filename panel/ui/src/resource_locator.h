// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Finds a resource file: a path as given when it is absolute, otherwise beside the executable
// (the build tree) and then in the installed data directory.

#include <optional>
#include <string>
#include <vector>

namespace rxui {

std::vector<std::string> resourceDirectories();
// The path of the file, or nothing with `searched` listing where it was looked for.
std::optional<std::string> locateResourceFile(const std::string& name, std::string& searched);

}  // namespace rxui
