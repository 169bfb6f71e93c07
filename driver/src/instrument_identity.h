// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The VXI identity of the RX4160A, which kprx4160_init with identification check and
// kprx4160_scanChassis compare with a device's configuration registers (low 12 bits only: the
// upper 4 bits of the registers carry the device class and address space).

#include <visatype.h>

namespace kprx4160 {

struct InstrumentIdentity {
    ViUInt16 manufacturerId;
    ViUInt16 modelCodes[2];  // the two model codes the instrument reports
};

inline constexpr InstrumentIdentity kServedInstrument{0x3C1, {0x416, 0x417}};

// The model field (the second) of the instrument's "*IDN?" reply, which identifies it where the
// VXI configuration registers cannot be read (a LAN instrument).
inline constexpr const char* kServedModel = "RX4160A";

}  // namespace kprx4160
