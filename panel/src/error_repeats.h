// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The main panel's error line: the last error the error popup reported and how often it has
// come again since. A failure that repeats the one last shown (same routine, driver function,
// status and error text) while the operator has not acted since is counted on the line instead
// of opening another box: one cause met by a loop, by a routine the program runs again or by
// several instruments is then one box. A different error, or any action of the operator in
// between, opens the box again.

#include <kprx4160.h>

// Room for the origin, the driver function, the error text and the count.
inline constexpr int kErrorLineSize = 1024;

// Puts the failure on the error line. True when it repeats the one last shown and was counted
// there; false when it is a new one, which the caller shows in its box.
bool countRepeatedError(ViStatus errorStatus, const char* origin, const char* driverFunction,
                        const char* errorText);
