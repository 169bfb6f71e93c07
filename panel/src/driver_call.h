// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A driver function together with the name the error channel reports for it, and the one step
// that calls it: the name is written once, by the function itself.

#include <kprx4160.h>

#include "error_channel.h"

template <typename Function>
struct DriverCall {
    const char* name;
    Function function;
};

// The named pair of a driver function, as a row member or as an argument.
#define RX_NAMED_CALL(function) \
    DriverCall { #function, function }

// One driver call of a named pair, reported as driverCallFailed does.
template <typename Function, typename... Arguments>
bool namedCallFailed(const DriverCall<Function>& call, ViSession instrHndl,
                     Arguments... arguments) {
    return driverCallFailed(call.name, call.function, instrHndl, arguments...);
}
