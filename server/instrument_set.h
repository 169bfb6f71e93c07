// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The instruments the server offers: every device of the simulated system, built from the system
// description as the VISA library builds its simulated backend (so a client of the server and a
// program using the library in-process see the same system). The RX4160A multimeters come first,
// in the order of the description, then the other devices; each gets the VXI-11 device name
// inst<N>.

#include "shared_instrument.h"

#include <memory>
#include <string>
#include <vector>

namespace sim::server {

struct InstrumentEntry {
    std::unique_ptr<SharedInstrument> instrument;
    std::string model;  // "RX4160A", "RXC100 Slot-0 Controller"
};

// False with the reason in `error` when the system description cannot be read or is empty.
bool loadInstruments(std::vector<InstrumentEntry>& out, std::string& error);

}  // namespace sim::server
