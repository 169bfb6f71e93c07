// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The description of a simulated VXI system: one resource a line,
//     <resource name> <kind> [key=value ...]
// with '#' starting a comment and blank lines ignored. The kind and the keys belong to the
// device factory, which validates them; this reader checks the shape of each line and the
// resource name, and turns every line into a device. The VISA library's simulated backend and
// the simulator server both build their devices here.

#include <rx/resource_name.h>
#include <sim/device.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim::system {

// One resource of the system, in the order of the description.
struct Resource {
    rx::ResourceName name;
    std::shared_ptr<Device> device;
};

// The environment variable that names the description file.
inline constexpr char kSystemVariable[] = "RXVISA_SYSTEM";
// The system used when RXVISA_SYSTEM is not set: a slot-0 controller and an RX4160A in slot 2.
extern const char* const kBuiltInSystem;
// The largest description file read.
inline constexpr std::size_t kMaxFileSize = 1 << 20;

// Builds the resources of a description. On a bad line returns false and sets `error` to
// "<source>:<line>: <what is wrong>".
bool buildSystem(std::string_view text, const std::string& source, std::vector<Resource>& resources,
                 std::string& error);

// Reads the description file at `path`: a regular file of at most kMaxFileSize bytes, read
// without waiting on anything (a FIFO or a device is refused at once). False with `error`.
bool loadSystemFile(const std::string& path, std::vector<Resource>& resources, std::string& error);

// Reads the description named by RXVISA_SYSTEM, or the built-in one without it.
bool loadSystem(std::vector<Resource>& resources, std::string& error);

}  // namespace sim::system
