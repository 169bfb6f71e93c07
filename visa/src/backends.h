// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The backends that provide resources: the in-process simulated VXI system and the devices that
// tests register, and the instruments on the network.

#include "resource.h"

#include <memory>

namespace sim {
class Device;
}
namespace rxvisa {
class TestDevice;
}

namespace visa {

std::shared_ptr<Resource> makeSimulatedResource(ResourceName name,
                                                std::shared_ptr<sim::Device> device);
// The simulated device behind a resource; nullptr for any other kind of resource.
std::shared_ptr<sim::Device> simulatedDeviceOf(const Resource& resource);

std::shared_ptr<Resource> makeTestResource(ResourceName name,
                                           std::shared_ptr<rxvisa::TestDevice> device);

// Instruments on the network, reached when a session opens: raw SCPI over TCP
// (TCPIP::host::port::SOCKET) and VXI-11 (TCPIP::host[::device name]::INSTR).
std::shared_ptr<Resource> makeSocketResource(ResourceName name);
std::shared_ptr<Resource> makeVxi11Resource(ResourceName name);

}  // namespace visa
