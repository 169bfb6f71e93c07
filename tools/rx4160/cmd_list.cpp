// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <visa.h>

#include "commands.h"
#include "failure.h"
#include "identity.h"
#include "kprx4160.h"
#include "output.h"
#include "session.h"

namespace rx4160 {
namespace {

std::string resourceName(bool gpibVxi, ViInt16 interfaceNumber, ViInt16 logicalAddress) {
    return std::string(gpibVxi ? "GPIB-VXI" : "VXI") + std::to_string(interfaceNumber) +
           "::" + std::to_string(logicalAddress) + "::INSTR";
}

}  // namespace

int runList(const Invocation& invocation) {
    ViInt16 logicalAddress[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 slot[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 interfaceNumber[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 found = 0;
    ViInt16 gpibVxi = 0;
    ViStatus status = kprx4160_scanChassis(logicalAddress, slot, interfaceNumber, &found, &gpibVxi);
    Table table{{"resource", "slot", "model", "serial"}, {}};
    if (status == VI_ERROR_RSRC_NFOUND)
        found = 0;  // no VXI resource at all: an empty list
    else if (status < VI_SUCCESS)
        return failStatus(VI_NULL, status, "scan");
    for (ViInt16 i = 0; i < found && i < kprx4160_SCAN_MAX_ENTRIES; ++i) {
        // The scan tells the interface kind of its last entry only; a system that mixes both
        // kinds is opened by the other name when the first is not there.
        std::string name = resourceName(gpibVxi != 0, interfaceNumber[i], logicalAddress[i]);
        Session session;
        ViSession probe = VI_NULL;
        if (kprx4160_init(name.c_str(), VI_FALSE, VI_FALSE, &probe) == VI_ERROR_RSRC_NFOUND) {
            name = resourceName(gpibVxi == 0, interfaceNumber[i], logicalAddress[i]);
        } else if (probe != VI_NULL) {
            kprx4160_close(probe);
        }
        if (int code = session.open(name, invocation)) return code;
        Identity identity;
        if (int code = queryIdentity(session.handle(), identity)) return code;
        table.rows.push_back({Cell::of(name), Cell::of(static_cast<long>(slot[i])),
                              Cell::of(identity.model), Cell::of(identity.serial)});
    }
    printTable(table, formatOf(invocation));
    return kExitOk;
}

}  // namespace rx4160
