// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The server's own port mapper (RFC 1833), so that VXI-11 clients find the core channel without
// a system rpcbind: version 2 over TCP and UDP, and GETADDR of rpcbind versions 3 and 4, which
// some clients ask first. The map is fixed: it lists the server's own programs, and SET and
// UNSET from outside are refused. CALLIT, the indirect call, is not served.

#include "connection_log.h"
#include "rpc_service.h"

#include <rxnet/portmap_protocol.h>
#include <rxnet/socket_io.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace sim::server {

class PortmapperService {
  public:
    explicit PortmapperService(ConnectionLog& log) : log_(log) {}
    ~PortmapperService() { stopUdp(); }

    // The programs it answers for (TCP mappings are also given as rpcbind addresses).
    void setMappings(std::vector<rpc::portmap::Mapping> mappings) {
        mappings_ = std::move(mappings);
    }

    void serveTcp(rpc::Socket& socket, const std::string& peer);
    // How long a TCP connection may wait for its next call.
    void setIdleTimeout(std::chrono::milliseconds t) { idleTimeout_ = t; }

    // The UDP side, on `address` and `port` (the port of the TCP side). False with `error`.
    bool openUdp(const std::string& address, std::uint16_t port, std::string& error);
    void startUdp();
    void stopUdp();

    // One call, as both sides answer it; `localAddress` is the address the call came in on.
    Dispatch call(const rpc::CallHeader& call, rpc::XdrReader& args, rpc::XdrWriter& results,
                  const std::string& localAddress) const;

  private:
    void udpLoop();

    ConnectionLog& log_;
    std::vector<rpc::portmap::Mapping> mappings_;
    std::chrono::milliseconds idleTimeout_{600000};
    rpc::Socket udp_;
    rpc::Socket wake_;
    std::string udpAddress_;
    std::thread udpThread_;
};

}  // namespace sim::server
