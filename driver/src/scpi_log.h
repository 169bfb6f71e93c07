// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <visatype.h>

namespace kprx4160 {

// Appends the `length` characters written to the instrument to the log while it is on. A log
// that cannot be written never stops an exchange: the command has reached the instrument, so
// the failure is kept for the calling thread until takeLogFailure.
void logCommand(const ViChar* command, ViUInt32 length);

// The first log failure of the calling thread since the last call (VI_SUCCESS when there was
// none), which is forgotten then: an operation reports it once, when its exchange is done.
ViStatus takeLogFailure();

// Whether `status` is one a log failure is reported with.
bool isLogFailure(ViStatus status);

// Keeps a log failure taken by an operation that cannot report it for the next one to report.
void deferLogFailure(ViStatus status);

}  // namespace kprx4160
