// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What a test can do to a simulated RX4160A beyond sending it SCPI: set the signals at its
// inputs, fire its trigger inputs, watch the trigger lines it drives, move a manual clock, and
// see the messages it received. Obtain it from a device made by createDevice:
//
//     std::shared_ptr<sim::Rx4160Controls> dmm = sim::rx4160Controls(device);  // null if not one
//
// Every member is thread-safe and may be called while other threads use the device.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/device.h"

namespace sim {

class Rx4160Controls {
  public:
    // In the order of the driver's function indices.
    enum class Function {
        FourWireResistance,
        Resistance,
        VoltageAc,
        VoltageDc,
        CurrentAc,
        CurrentDc
    };
    enum class Channel { A, B };

    virtual ~Rx4160Controls() = default;

    // The signal at an input: volts (rms for AC), amperes, ohms. Readings taken from now on
    // measure it.
    virtual void setInput(Channel channel, Function function, double value) = 0;
    virtual double input(Channel channel, Function function) const = 0;

    // An edge at the external trigger input; a trigger when it matches TRIG:SLOP (POS: rising).
    virtual void externalTriggerEdge(bool rising) = 0;
    // A pulse on backplane TTL trigger line 0 to 7 from another module.
    virtual void pulseTtlTrigger(int line) = 0;
    // The pulses this instrument drove on TTL trigger line 0 to 7 since power-on: one per reading
    // while OUTP:TTLT<n> is on, and one per failed limit on the line the limit is assigned to.
    virtual std::uint64_t ttlPulsesDriven(int line) const = 0;

    // Moves the clock forward when the device runs on a manual clock (clock=manual); waiting
    // readers see the result at once. A running clock ignores it.
    virtual void advanceClock(std::chrono::nanoseconds step) = 0;
    // The device's own time since power-on.
    virtual std::chrono::nanoseconds deviceTime() const = 0;

    // The program messages received, oldest first, security codes masked.
    virtual std::vector<std::string> receivedMessages() const = 0;
};

// The test controls of `device` when it is a simulated RX4160A, else null.
std::shared_ptr<Rx4160Controls> rx4160Controls(const std::shared_ptr<Device>& device);

}  // namespace sim
