// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Registration of the server's VXI-11 programs with the system's rpcbind, for clients that
// look for them on the standard port 111 when the server's own port mapper cannot have it. The
// daemon takes registrations from local programs over its local socket (rpcbind version 4,
// RPCBPROC_SET); what the server registered it removes again when it stops.

#include <rxnet/portmap_protocol.h>

#include <string>
#include <vector>

namespace sim::server {

class RpcbindRegistration {
  public:
    explicit RpcbindRegistration(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    ~RpcbindRegistration() { withdraw(); }

    // Registers each TCP program at `address` (as the server listens, "0.0.0.0" included):
    // an earlier registration of the same program and version is replaced. False with the
    // reason in `error`; whatever was registered before the failure is withdrawn.
    bool registerAll(const std::vector<rpc::portmap::Mapping>& mappings, const std::string& address,
                     std::string& error);
    void withdraw();

  private:
    bool call(std::uint32_t procedure, const rpc::portmap::rpcbind::Binding& binding,
              std::string& error);

    std::string socketPath_;
    std::vector<rpc::portmap::rpcbind::Binding> registered_;
};

}  // namespace sim::server
