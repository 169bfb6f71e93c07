// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// VISA resource names, parsed by the one parser the simulated system's description and the
// server share (rx/resource_name.h). Its interface numbers are VISA's own.

#include <rx/resource_name.h>
#include <visa.h>

namespace visa {

using rx::parseResourceName;
using rx::resourceKey;
using rx::ResourceName;

static_assert(rx::kInterfaceGpib == VI_INTF_GPIB && rx::kInterfaceVxi == VI_INTF_VXI &&
              rx::kInterfaceGpibVxi == VI_INTF_GPIB_VXI && rx::kInterfaceTcpip == VI_INTF_TCPIP);
static_assert(rx::kResourceNameCapacity == VI_FIND_BUFLEN);

}  // namespace visa
