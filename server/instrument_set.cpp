// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "instrument_set.h"

#include <sim/rx4160.h>
#include <sim/system_description.h>

#include <algorithm>

namespace sim::server {

// Turns the system description into the list of served instruments, each wrapped in a
// SharedInstrument numbered by its final place. The list is cleared first, so a failed load leaves
// it empty with the reason in `error`.
bool loadInstruments(std::vector<InstrumentEntry>& out, std::string& error) {
    out.clear();
    std::vector<system::Resource> found;
    std::string reason;
    if (!system::loadSystem(found, reason)) {
        error = "bad system description: " + reason;
        return false;
    }
    // Must come before the numbering below: with meters B and D, the order A, B, C, D becomes B,
    // D, A, C, named inst0 to inst3.
    std::stable_partition(found.begin(), found.end(), [](const system::Resource& r) {
        return sim::rx4160Controls(r.device) != nullptr;
    });
    for (std::size_t i = 0; i < found.size(); ++i) {
        InstrumentEntry entry;
        entry.model = found[i].device->identity().modelName;
        entry.instrument = std::make_unique<SharedInstrument>(
            "inst" + std::to_string(i), found[i].name.canonical(), found[i].device);
        out.push_back(std::move(entry));
    }
    if (out.empty()) {
        error = "the simulated system has no device to serve";
        return false;
    }
    return true;
}

}  // namespace sim::server
