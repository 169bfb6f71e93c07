// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include "scpi/engine.h"

namespace sim::scpi {

// The IEEE 488.2 common commands (*IDN?, *RST, *TST?, *OPC, *OPC?, *WAI, *TRG, *CLS, *ESR?,
// *ESE, *SRE, *STB?) and the SCPI required commands (SYSTem:ERRor?, SYSTem:VERSion?, the
// STATus:OPERation and STATus:QUEStionable groups, STATus:PRESet), for every device.
void addCommonCommands(Engine& engine);

}  // namespace sim::scpi
