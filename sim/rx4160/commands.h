// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The RX4160A's command table, by subsystem. Each adds its rows to the engine; the rows act on
// the model.

#include "rx4160/model.h"
#include "scpi/engine.h"

namespace sim::rx4160 {

// FUNCtion, CONFigure, MEASure, the range, integration, resolution and range-delay settings of
// each function, BANDwidth, INPut, FORMat.
void addSenseCommands(scpi::Engine& engine, Model& model);
// INITiate, ABORt, TRIGger, SAMPle, FETCh?, READ?, OUTPut, TRACe.
void addTriggerCommands(scpi::Engine& engine, Model& model);
// CALCulate and MATH.
void addCalculateCommands(scpi::Engine& engine, Model& model);
// CALibration and MFGTEST.
void addCalibrationCommands(scpi::Engine& engine, Model& model);

// Shared by MEASure? and READ?: starts a measurement with the present settings and answers its
// readings once it is complete. Refused while the trigger source waits for a bus or hold trigger.
void readMeasurement(scpi::Call& call, Model& model);

}  // namespace sim::rx4160
