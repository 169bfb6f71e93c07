// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The simulator server: every instrument over a raw SCPI socket of its own and over VXI-11,
// with the port mapper that VXI-11 clients ask first (built in, or the system's rpcbind).
// Connections are served on threads of their own, at most the configured number at once.

#include "connection_log.h"
#include "instrument_set.h"
#include "listener.h"
#include "portmapper_service.h"
#include "rpcbind_registration.h"
#include "server_options.h"
#include "socket_service.h"
#include "vxi11_service.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace sim::server {

class Server {
  public:
    Server(ServerOptions options, std::FILE* log);
    ~Server() { stop(); }

    // Builds the instruments, takes every port and starts serving. False with `error`.
    bool start(std::string& error);
    // Ends every connection and gives every port back.
    void stop();

    // One line per endpoint, then "ready" (what scripts and tests wait for).
    void printEndpoints(std::FILE* out) const;
    // The instruments and the ports they would get, without serving (--list).
    static bool printPlan(const ServerOptions& options, std::FILE* out, std::string& error);

  private:
    bool openPortmapper(std::string& error);

    void refuse(const std::string& peer, ConnectionBudget::Take why);

    ServerOptions options_;
    ConnectionLog log_;
    ConnectionBudget budget_;
    std::vector<InstrumentEntry> instruments_;
    std::vector<std::unique_ptr<SocketService>> socketServices_;
    std::vector<std::unique_ptr<Listener>> socketListeners_;
    std::unique_ptr<Vxi11Service> vxi11_;
    Listener core_;
    Listener abort_;
    PortmapperService portmapper_;
    Listener portmapperTcp_;
    std::unique_ptr<RpcbindRegistration> rpcbind_;
    bool running_ = false;
};

}  // namespace sim::server
