// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Exit codes of rx4160 and the one way a command reports that it failed.

#include <string>

#include <vpptype.h>

namespace rx4160 {

enum Exit : int {
    kExitOk = 0,
    kExitMismatch = 1,    // config load: a setting read back differs from the file
    kExitUsage = 2,       // bad command line, or a value the driver refuses as out of range
    kExitInstrument = 3,  // the instrument reported an error, or is not an RX4160A
    kExitIo = 4,          // I/O error, time-out, lost connection, resource not found
    kExitFile = 5,        // a file cannot be read or written, or holds no valid configuration
};

// Prints "rx4160: <message>" to stderr and returns the code, for `return fail(...)`.
int fail(int code, const std::string& message);

// The exit code a driver or VISA status stands for.
int exitCodeOf(ViStatus status);

// Reports a failed driver call: what was being done, the driver's text for the status, and for
// an instrument error the instrument's own error text. Returns the status's exit code.
int failStatus(ViSession session, ViStatus status, const std::string& what);

}  // namespace rx4160
