// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Binds the callbacks of the operator's controls (measurement configuration, acquisition,
// calculate and math, trigger, sample, calibration, linear calibration and manufacturing tests)
// to the names the resource files give them; run before the first panel is loaded.
void registerOperatorCallbacks();
