// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The port mapper (RFC 1833): program 100000 version 2, which maps an RPC program and version to
// the port it is served on, and the rpcbind versions 3 and 4 that a system's rpcbind daemon
// also speaks (used here only to register with it over its local socket).

#include "xdr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rpc::portmap {

constexpr std::uint32_t kProgram = 100000;
constexpr std::uint32_t kVersion = 2;
constexpr std::uint16_t kStandardPort = 111;

enum Procedure : std::uint32_t {
    kNull = 0,
    kSet = 1,
    kUnset = 2,
    kGetPort = 3,
    kDump = 4,
    kCallIt = 5,
};

constexpr std::uint32_t kProtocolTcp = 6;
constexpr std::uint32_t kProtocolUdp = 17;

struct Mapping {
    std::uint32_t program = 0;
    std::uint32_t version = 0;
    std::uint32_t protocol = 0;
    std::uint32_t port = 0;
    bool operator==(const Mapping&) const = default;
};

void putMapping(XdrWriter& w, const Mapping& m);
Mapping getMapping(XdrReader& r);
// The list DUMP returns: each entry behind a "one more follows" boolean.
void putMappingList(XdrWriter& w, const std::vector<Mapping>& mappings);
std::vector<Mapping> getMappingList(XdrReader& r, std::size_t maxEntries);

// rpcbind, versions 3 and 4: the same service with universal addresses instead of ports.
namespace rpcbind {
constexpr std::uint32_t kVersion4 = 4;
constexpr std::uint32_t kVersion3 = 3;
enum Procedure : std::uint32_t { kSet = 1, kUnset = 2, kGetAddr = 3 };
// Where the system's rpcbind takes registrations from local programs.
constexpr const char* kLocalSocket = "/run/rpcbind.sock";

struct Binding {
    std::uint32_t program = 0;
    std::uint32_t version = 0;
    std::string netid;    // "tcp", "udp", "tcp6", ...
    std::string address;  // universal address: "127.0.0.1.3.233" is 127.0.0.1 port 1001
    std::string owner;
};
void putBinding(XdrWriter& w, const Binding& b);
Binding getBinding(XdrReader& r);

// The universal address of an IPv4 or IPv6 address text and a port.
std::string universalAddress(const std::string& address, std::uint16_t port);
}  // namespace rpcbind

}  // namespace rpc::portmap
