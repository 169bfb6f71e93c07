// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// How the simulated devices identify themselves. The instrument driver's identification check
// uses the same values: the 12-bit manufacturer id and model codes in the low bits of the VXI ID
// and device type registers, and the *IDN? fields.

#include <cstdint>

namespace sim::identity {

// The maker of the simulated devices (not a real instrument maker).
inline constexpr char kMakerName[] = "RX Project";
// The 12-bit VXI manufacturer id of the maker.
inline constexpr std::uint16_t kManufacturerId = 0x3C1;

// Upper four bits of the ID register: device class 10 (message based), address space 11 (A16
// only), as a message-based module without A24/A32 memory reports them.
inline constexpr std::uint16_t kMessageBasedA16Only = 0xB000;
// Upper four bits of the device type register: the required-memory field, unused by an A16-only
// device and read as all ones.
inline constexpr std::uint16_t kNoRequiredMemory = 0xF000;

// The RX4160A 6.5-digit multimeter. It reports kModelCode; the same module built with the
// front-panel input option reports kModelCodeFrontInputs (set with the model=0x417 option). The
// driver accepts both.
inline constexpr char kMultimeterModel[] = "RX4160A";
inline constexpr std::uint16_t kModelCode = 0x416;
inline constexpr std::uint16_t kModelCodeFrontInputs = 0x417;
inline constexpr char kMultimeterSerial[] = "RX41600001";  // default; the serial option changes it
inline constexpr char kMultimeterFirmware[] = "A.02.03";

// The slot-0 controller: same maker, its own model code, not a multimeter.
inline constexpr char kControllerModel[] = "RXC100 Slot-0 Controller";
inline constexpr std::uint16_t kControllerModelCode = 0x0C1;
inline constexpr char kControllerSerial[] = "RXC1000001";
inline constexpr char kControllerFirmware[] = "1.3.0";

}  // namespace sim::identity
