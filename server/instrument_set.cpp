// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "instrument_set.h"

#include <rxvisa/testdevice.h>
#include <sim/rx4160.h>
#include <visa.h>

#include <algorithm>

namespace sim::server {

bool loadInstruments(std::vector<InstrumentEntry>& out, std::string& error) {
    out.clear();
    ViSession rm = VI_NULL;
    if (viOpenDefaultRM(&rm) < VI_SUCCESS) {
        error = "the simulated system cannot be built (the reason is above)";
        return false;
    }
    struct Found {
        std::string name;
        std::shared_ptr<sim::Device> device;
        bool multimeter;
    };
    std::vector<Found> found;
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    ViChar name[VI_FIND_BUFLEN] = "";
    if (viFindRsrc(rm, "?*", &list, &count, name) >= VI_SUCCESS) {
        for (ViUInt32 i = 0; i < count; ++i) {
            if (i > 0 && viFindNext(list, name) < VI_SUCCESS) break;
            if (auto device = rxvisa::simulatedDevice(name))
                found.push_back({name, device, sim::rx4160Controls(device) != nullptr});
        }
        viClose(list);
    }
    viClose(rm);
    std::stable_partition(found.begin(), found.end(), [](const Found& f) { return f.multimeter; });
    for (std::size_t i = 0; i < found.size(); ++i) {
        InstrumentEntry entry;
        entry.model = found[i].device->identity().modelName;
        entry.instrument = std::make_unique<SharedInstrument>("inst" + std::to_string(i),
                                                              found[i].name, found[i].device);
        out.push_back(std::move(entry));
    }
    if (out.empty()) {
        error = "the simulated system has no device to serve";
        return false;
    }
    return true;
}

}  // namespace sim::server
