// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// VISA resource names: one descriptor per interface and resource class lists the fields of the
// name and their defaults, and both the parser and the canonical formatter are driven by it.
// Supported: VXI and GPIB-VXI INSTR, GPIB INSTR, TCPIP INSTR and TCPIP SOCKET. Names are read
// case-insensitively and an omitted board number is 0.

#include <visa.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace visa {

struct ResourceName {
    ViUInt16 interfaceType = 0;  // VI_INTF_*
    ViUInt16 board = 0;
    std::string resourceClass;  // "INSTR" or "SOCKET"
    std::int32_t logicalAddress = -1;
    std::int32_t primaryAddress = -1;
    std::int32_t secondaryAddress = -1;  // -1: none (VI_NO_SEC_ADDR)
    std::string host;
    std::string deviceName;  // TCPIP INSTR; "inst0" when omitted
    std::int32_t port = -1;

    // The canonical form: upper-case interface and class, board and every defaulted field
    // written out ("vxi::24" gives "VXI0::24::INSTR").
    std::string canonical() const;
    // True for the interfaces whose devices sit in a VXI mainframe.
    bool isVxi() const { return interfaceType == VI_INTF_VXI || interfaceType == VI_INTF_GPIB_VXI; }
    bool isTcpip() const { return interfaceType == VI_INTF_TCPIP; }
    bool isSocket() const { return resourceClass == "SOCKET"; }
};

// Parses a resource name. False when it is malformed or names an interface or class this library
// does not know (VI_ERROR_INV_RSRC_NAME).
bool parseResourceName(std::string_view text, ResourceName& out);

// The key under which resources are stored and compared: the canonical name in lower case.
std::string resourceKey(const ResourceName& name);

}  // namespace visa
