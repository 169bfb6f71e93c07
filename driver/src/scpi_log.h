// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <visatype.h>

namespace kprx4160 {

// Appends the `length` characters written to the instrument to the log while it is on.
ViStatus logCommand(const ViChar* command, ViUInt32 length);

}  // namespace kprx4160
