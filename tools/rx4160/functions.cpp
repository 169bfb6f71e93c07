// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "functions.h"

#include "kprx4160.h"
#include "names.h"

namespace rx4160 {
namespace {

// Links the names of the measuring functions to the driver calls that set and query them. A family
// groups the calls for range, NPLC, resolution, aperture and automatic range delay; a function
// adds its driver index and unit and points to its family. Callers find a function by name or
// driver index and reach the calls through that pointer. The tables are constant and last for the
// whole run, so the pointers handed out need no owner.
const Family kFamilies[] = {
    {"volt_dc", kprx4160_voltDcRang, kprx4160_voltDcRang_Q, kprx4160_voltDcNplc,
     kprx4160_voltDcNplc_Q, kprx4160_voltDcRes, kprx4160_voltDcRes_Q, kprx4160_voltDcAper,
     kprx4160_voltDcAper_Q, kprx4160_voltDcRangDelAuto, kprx4160_voltDcRangDelAuto_Q},
    {"volt_ac", kprx4160_voltAcRang, kprx4160_voltAcRang_Q, kprx4160_voltAcNplc,
     kprx4160_voltAcNplc_Q, kprx4160_voltAcRes, kprx4160_voltAcRes_Q, kprx4160_voltAcAper,
     kprx4160_voltAcAper_Q, kprx4160_voltAcRangDelAuto, kprx4160_voltAcRangDelAuto_Q},
    {"curr_dc", kprx4160_currDcRang, kprx4160_currDcRang_Q, kprx4160_currDcNplc,
     kprx4160_currDcNplc_Q, kprx4160_currDcRes, kprx4160_currDcRes_Q, kprx4160_currDcAper,
     kprx4160_currDcAper_Q, kprx4160_currDcRangDelAuto, kprx4160_currDcRangDelAuto_Q},
    {"curr_ac", kprx4160_currAcRang, kprx4160_currAcRang_Q, kprx4160_currAcNplc,
     kprx4160_currAcNplc_Q, kprx4160_currAcRes, kprx4160_currAcRes_Q, kprx4160_currAcAper,
     kprx4160_currAcAper_Q, kprx4160_currAcRangDelAuto, kprx4160_currAcRangDelAuto_Q},
    {"res", kprx4160_resRang, kprx4160_resRang_Q, kprx4160_resNplc, kprx4160_resNplc_Q,
     kprx4160_resRes, kprx4160_resRes_Q, kprx4160_resAper, kprx4160_resAper_Q,
     kprx4160_resRangDelAuto, kprx4160_resRangDelAuto_Q},
};

// Six functions share five families: res and fres both use kFamilies[4], so their settings go
// through the same driver calls. The subscripts rely on the order of kFamilies.
const Function kFunctions[] = {
    {"volt_dc", kprx4160_FUNC_VOLT_DC, "V", &kFamilies[0]},
    {"volt_ac", kprx4160_FUNC_VOLT_AC, "V", &kFamilies[1]},
    {"curr_dc", kprx4160_FUNC_CURR_DC, "A", &kFamilies[2]},
    {"curr_ac", kprx4160_FUNC_CURR_AC, "A", &kFamilies[3]},
    {"res", kprx4160_FUNC_RES, "ohm", &kFamilies[4]},
    {"fres", kprx4160_FUNC_FRES, "ohm", &kFamilies[4]},
};

}  // namespace

// Points to the first family; familyCount gives the number of elements to walk.
const Family* families() { return kFamilies; }
int familyCount() { return static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]); }

const Function* findFunction(const std::string& name) {
    for (const Function& f : kFunctions) {
        if (sameName(name, f.name)) return &f;
    }
    return nullptr;
}

// Compares the stored index, so the order of kFunctions need not follow the driver's numbering.
// Null means that no entry has this index.
const Function* functionOfIndex(ViInt16 driverIndex) {
    for (const Function& f : kFunctions) {
        if (f.driverIndex == driverIndex) return &f;
    }
    return nullptr;
}

// The conversion to std::string is needed because two plain C strings cannot be added. The result
// starts with "volt_dc, volt_ac" and keeps the table's order.
std::string functionNames() {
    std::string names;
    for (const Function& f : kFunctions) names += (names.empty() ? "" : ", ") + std::string(f.name);
    return names;
}

}  // namespace rx4160
