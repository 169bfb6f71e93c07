// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What the panel reports when a driver call fails: every panel routine names itself in
// functionOrigin and each call it is about to make in driverFunctionCalled, keeps the call's
// result in status with warnings counted as success, and on a failure shows errorPopup and
// stops.

#include <kprx4160.h>

inline constexpr int kFunctionOriginSize = 128;
// Room for "kprx4160_directIO " and a direct command of the largest direct-command buffer.
inline constexpr int kDriverFunctionCalledSize = 531;

extern ViStatus status;
extern char functionOrigin[kFunctionOriginSize];
extern char driverFunctionCalled[kDriverFunctionCalledSize];

// Shows "RX4160A Error!" with the origin, the driver function and the error text: for the
// instrument-error status the instrument's own oldest error (read from instrHndl), else the
// driver's message for the status. Returns when the operator has acknowledged it. The error also
// goes on the main panel's error line, where a repeat of the one just shown, before the operator
// has acted again, is counted instead of shown in another box.
void errorPopup(ViSession instrHndl, ViStatus errorStatus, const char* origin,
                const char* driverFunction);

void setFunctionOrigin(const char* name);
void setDriverFunctionCalled(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Stores `result` in status (a warning becomes 0); on a failure shows errorPopup for instrHndl
// with the present origin and driver function and returns true.
bool callFailed(ViSession instrHndl, ViStatus result);

// One step of a panel routine: names the call in driverFunctionCalled, calls `function` with
// instrHndl and `arguments`, and reports a failure as callFailed does.
template <typename... Parameters, typename... Arguments>
bool driverCallFailed(const char* name, ViStatus (*function)(ViSession, Parameters...),
                      ViSession instrHndl, Arguments... arguments) {
    setDriverFunctionCalled("%s", name);
    return callFailed(instrHndl, function(instrHndl, arguments...));
}

// Empties the instrument's error queue without showing anything, so that the error popup of the
// operator command that follows names that command's own error, not one queued before it.
void clearStaleErrors(ViSession instrHndl);

// Names a direct command in driverFunctionCalled as "kprx4160_directIO " and the command, with
// any calibration security code in it masked.
void nameDirectCommand(const char* command);
