// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The simulated VXI system the in-process benchmarks run on, and what every benchmark needs of
// it: a driver session to the measured multimeter, a multimeter outside VISA for the simulator's
// own floor, the exact messages a driver operation sends, and their replay.
//
// Two multimeters: the measured one keeps no record of what it receives (a test aid that would
// add to every message), the recording one exists only to learn which messages an operation
// sends. Both run their clock a million times as fast as real time, so that a measurement of
// 20,000 readings completes in milliseconds, and take a fixed noise seed.

#include <visa.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
class Device;
}

namespace rxbench {

inline constexpr const char* kMeasuredDmm = "VXI0::24::INSTR";
inline constexpr const char* kRecordingDmm = "VXI0::32::INSTR";

// Ends the benchmark program with `what` and the status when `status` is an error: a figure
// measured over failing calls would mean nothing.
void check(ViStatus status, const char* what);
[[noreturn]] void fail(const std::string& what);

// The driver session to `resource`, opened once (identification check and reset) and kept
// for the life of the program.
ViSession driverSession(const char* resource = kMeasuredDmm);

// A multimeter with the measured one's settings that only the caller talks to: no VISA, no
// driver, no other session.
std::shared_ptr<sim::Device> makeFloorDevice();

// The program messages `operation` sends, in order, learned by running it once on the recording
// multimeter in the state `prepare` puts it in.
using SessionStep = std::function<void(ViSession)>;
std::vector<std::string> messagesOf(const SessionStep& prepare, const SessionStep& operation);

// Writes each message to `device` as one program message and, for a query, reads its whole
// response: what the simulator does for the driver, without the driver and VISA.
void replay(sim::Device& device, const std::vector<std::string>& messages);

// Sends `command` through the session and, when it is a query, reads and returns the reply.
std::string converse(ViSession vi, std::string_view command);

}  // namespace rxbench
