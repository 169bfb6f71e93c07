// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The measurement functions by the names the tool uses, with the driver's family of each.

#include <string>

#include <vpptype.h>

namespace rx4160 {

// The range, NPLC, resolution, aperture and range-delay functions of one quantity.
struct Family {
    const char* key;  // volt_dc, volt_ac, curr_dc, curr_ac, res (also four-wire)
    ViStatus (*setRange)(ViSession, ViBoolean, ViReal64);
    ViStatus (*getRange)(ViSession, ViPBoolean, ViPReal64);
    ViStatus (*setNplc)(ViSession, ViReal64);
    ViStatus (*getNplc)(ViSession, ViPReal64);
    ViStatus (*setResolution)(ViSession, ViReal64);
    ViStatus (*getResolution)(ViSession, ViPReal64);
    ViStatus (*setAperture)(ViSession, ViReal64);
    ViStatus (*getAperture)(ViSession, ViPReal64);
    ViStatus (*setRangeDelayAuto)(ViSession, ViBoolean);
    ViStatus (*getRangeDelayAuto)(ViSession, ViPBoolean);
};

struct Function {
    const char* name;     // as on the command line and in configuration files
    ViInt16 driverIndex;  // kprx4160_FUNC_...
    const char* unit;
    const Family* family;
};

const Family* families();
int familyCount();
const Function* findFunction(const std::string& name);
const Function* functionOfIndex(ViInt16 driverIndex);
std::string functionNames();  // "volt_dc, volt_ac, ..." for messages

}  // namespace rx4160
