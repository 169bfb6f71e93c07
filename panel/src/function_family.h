// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The driver functions that serve one measurement function's range, aperture, integration time,
// range-change delay and resolution, with the names the error channel reports. Four-wire and
// two-wire resistance share the resistance functions.

#include <kprx4160.h>

#include "driver_call.h"

using RangeSetter = ViStatus (*)(ViSession, ViBoolean autoRange, ViReal64 range);
using RangeQuery = ViStatus (*)(ViSession, ViPBoolean autoRange, ViPReal64 range);
using RealSetter = ViStatus (*)(ViSession, ViReal64);
using RealQuery = ViStatus (*)(ViSession, ViPReal64);
using BooleanQuery = ViStatus (*)(ViSession, ViPBoolean);

struct FunctionFamily {
    DriverCall<RangeSetter> rangeSet;
    DriverCall<RangeQuery> rangeQuery;
    DriverCall<RealSetter> apertureSet;
    DriverCall<RealQuery> apertureQuery;
    DriverCall<RealSetter> nplcSet;
    DriverCall<RealQuery> nplcQuery;
    DriverCall<BooleanQuery> rangeDelayAutoQuery;
    DriverCall<RealQuery> resolutionQuery;
};

// The family of measurement function `function` (kprx4160_FUNC_FRES ... kprx4160_FUNC_CURR_DC),
// nullptr for any other value.
const FunctionFamily* functionFamily(ViInt16 function);
