// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The command set of the simulated devices as text, so that a change to it shows in review:
// `rx4160-sim --list-commands` prints it and a test holds it against a committed copy.

#include <string>
#include <vector>

namespace sim {

// The header patterns a device kind ("rx4160", "controller") answers, in the order program
// units are matched against them; empty for an unknown kind.
std::vector<std::string> commandPatterns(const std::string& kind);

// Every kind's patterns, one per line, each kind under a "[kind]" line.
std::string commandList();

}  // namespace sim
