// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The locale-free ASCII helpers (rx/ascii.h), named as the library's own.

#include <rx/ascii.h>

namespace visa {

using rx::copyOut;
using rx::equalsIgnoreCase;
using rx::isAlnum;
using rx::isAlpha;
using rx::isDigit;
using rx::isWhite;
using rx::isXDigit;
using rx::toLower;
using rx::toUpper;

}  // namespace visa
