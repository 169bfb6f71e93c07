// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A private rx4160-sim for one test: started on free loopback ports, its endpoints read from
// what it prints, stopped with SIGTERM (or killed, to lose the connection) at the end.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace net_test {

class SimServer {
  public:
    // Extra arguments go after the ones that pick free ports.
    explicit SimServer(std::vector<std::string> extraArgs = {});
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    std::uint16_t socketPort(std::size_t instrument = 0) const {
        return socketPorts_.at(instrument);
    }
    std::uint16_t corePort() const { return corePort_; }
    std::uint16_t abortPort() const { return abortPort_; }
    std::uint16_t portmapperPort() const { return portmapperPort_; }
    std::string socketResource(std::size_t instrument = 0) const;
    std::string vxi11Resource(const std::string& device = "inst0") const;

    // SIGTERM, then the exit status (-1 when it did not end in time and had to be killed).
    int stop();
    // SIGKILL: every connection is lost at once.
    void kill();
    // The connection log so far.
    std::string log() const;

  private:
    pid_t pid_ = -1;
    std::string logPath_;
    std::vector<std::uint16_t> socketPorts_;
    std::uint16_t corePort_ = 0;
    std::uint16_t abortPort_ = 0;
    std::uint16_t portmapperPort_ = 0;
};

}  // namespace net_test
