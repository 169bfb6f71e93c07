// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The command line of rx4160-sim.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::server {

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t socketPort = 5025;  // the first instrument's; the others follow; 0: free ports
    std::uint16_t vxi11Port = 9112;
    std::uint16_t abortPort = 9113;
    std::uint16_t portmapperPort = 9111;
    bool useRpcbind = false;  // register with the system's rpcbind instead
    std::string rpcbindSocket = "/run/rpcbind.sock";
    int maxConnections = 64;
    int maxPerHost = 0;            // connections one host may have; 0: three quarters of the above
    int idleTimeoutSeconds = 600;  // a connection silent this long is closed
    std::string systemFile;        // empty: RXVISA_SYSTEM or the built-in system
    std::string logFile;           // empty: standard error
    bool listOnly = false;
    bool listCommands = false;  // print the simulated devices' command patterns
    bool help = false;
};

// Parses argv[1..]; on a bad argument returns nullopt with the reason in `error`.
std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

// The connections one host may have, as the options give it.
int perHostLimit(const ServerOptions& options);

// False with the reason when the instruments' socket ports would run past 65535.
bool checkSocketPorts(const ServerOptions& options, std::size_t instruments, std::string& error);

}  // namespace sim::server
