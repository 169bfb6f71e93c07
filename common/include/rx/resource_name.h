// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// VISA resource names: one descriptor per interface and resource class lists the fields of the
// name and their defaults, and both the parser and the canonical formatter are driven by it.
// Supported: VXI and GPIB-VXI INSTR, GPIB INSTR, TCPIP INSTR and TCPIP SOCKET. Names are read
// case-insensitively and an omitted board number is 0. The VISA library, the simulated system's
// description and the simulator server all read names with this one parser.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rx {

// The interface types, numbered as VISA's VI_INTF_* constants.
inline constexpr std::uint16_t kInterfaceGpib = 1;
inline constexpr std::uint16_t kInterfaceVxi = 2;
inline constexpr std::uint16_t kInterfaceGpibVxi = 3;
inline constexpr std::uint16_t kInterfaceTcpip = 6;
// Room for a name with its terminator, as VISA's VI_FIND_BUFLEN; a longer name is malformed.
inline constexpr std::size_t kResourceNameCapacity = 256;

struct ResourceName {
    std::uint16_t interfaceType = 0;  // kInterface*
    std::uint16_t board = 0;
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
    bool isVxi() const {
        return interfaceType == kInterfaceVxi || interfaceType == kInterfaceGpibVxi;
    }
    bool isTcpip() const { return interfaceType == kInterfaceTcpip; }
    bool isSocket() const { return resourceClass == "SOCKET"; }
};

// Parses a resource name. False when it is malformed or names an interface or class this library
// does not know (VI_ERROR_INV_RSRC_NAME).
bool parseResourceName(std::string_view text, ResourceName& out);

// The key under which resources are stored and compared: the canonical name in lower case.
std::string resourceKey(const ResourceName& name);

}  // namespace rx
