// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The simulator's SCPI engine, fed whole program messages: each part of the input is written to a
// simulated RX4160A (with END unless the part says otherwise), whatever it answers is read, and its
// clock moves on between messages so that measurements, held queries and *WAI progress.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "sim/device.h"
#include "sim/rx4160.h"

namespace {

using namespace std::chrono_literals;

const sim::DeviceConfig kConfig{
    "rx4160", 24, {{"clock", "manual"}, {"noise", "0"}, {"seed", "1"}, {"record", "0"}}};

std::shared_ptr<sim::Device> createInstrument() {
    std::string error;
    auto device = sim::createDevice(kConfig, error);
    if (!device) fuzz::fail("no simulated instrument: " + error);
    return device;
}

// Reads every byte the device has to answer now; the output queue is bounded, and so is this.
void drain(sim::Device& device) {
    for (;;) {
        sim::ReadResult result = device.read(64 * 1024, sim::Clock::now());
        if (result.status != sim::ReadResult::Status::Ok) return;
    }
}

void run(const std::shared_ptr<sim::Device>& device, const fuzz::FuzzInput& input) {
    const auto controls = sim::rx4160Controls(device);
    for (const fuzz::Part& message : input.parts()) {
        device->write(message.bytes, message.end);
        drain(*device);
        controls->advanceClock(1s);
        drain(*device);
    }
    device->serialPoll();
    device->deviceClear();
}

// Whether the input may reach what *RST leaves alone: calibration and its security, the line
// frequency, the manufacturing-test values (the CALibration and MFGTEST subsystems; CALCulate is
// not one of them). Such an input gets an instrument of its own.
bool mayChangeNonVolatileState(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (text.find("MFG") != std::string::npos) return true;
    for (std::size_t at = text.find("CAL"); at != std::string::npos;
         at = text.find("CAL", at + 1)) {
        if (at + 3 == text.size() || text[at + 3] != 'C') return true;
    }
    return false;
}

// Making an instrument costs far more than most messages do, so the other inputs share one,
// brought back to its reset state after each: every input then meets the same instrument.
const std::shared_ptr<sim::Device>& sharedInstrument() {
    static const std::shared_ptr<sim::Device> device = createInstrument();
    return device;
}

void reset(sim::Device& device) {
    device.deviceClear();
    device.write("*RST;*CLS;*ESE 0;*SRE 0;:STAT:PRES\n", true);
    drain(device);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input(data, size);
    if (mayChangeNonVolatileState(input.rest())) {
        run(createInstrument(), input);
        return 0;
    }
    reset(*sharedInstrument());
    run(sharedInstrument(), input);
    return 0;
}
