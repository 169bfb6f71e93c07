// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Pieces the RX4160A's command files share.

#include <string>

#include "rx4160/functions.h"
#include "scpi/call.h"

namespace sim::rx4160 {

// The header path of a function in pattern notation ("VOLTage[:DC]").
std::string functionPath(Function function);
// A range parameter of a function: anything up to its top range, taken up to the next range;
// MIN is the smallest range, MAX and DEF the largest.
scpi::NumericSpec rangeSpec(Function function);

}  // namespace sim::rx4160
