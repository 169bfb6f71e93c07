// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The RPC server a VXI-11 session runs for its interrupt channel (program DEVICE_INTR): it
// listens on the address its core channel uses, at an ephemeral port, takes one connection at
// a time and only from the host of the core channel, and turns each device_intr_srq that
// carries the session's handle into a call of `onRequest`, on its own thread.

#include <rxnet/socket_io.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace visa {

class Vxi11InterruptServer {
  public:
    Vxi11InterruptServer() = default;
    ~Vxi11InterruptServer() { stop(); }
    Vxi11InterruptServer(const Vxi11InterruptServer&) = delete;
    Vxi11InterruptServer& operator=(const Vxi11InterruptServer&) = delete;

    // Listens on `localAddress` for connections from `serverHost`; false with the reason in
    // `error`.
    bool start(const std::string& localAddress, const std::string& serverHost, std::string handle,
               std::function<void()> onRequest, std::string& error);
    std::uint16_t port() const { return port_; }
    bool running() const { return thread_.joinable(); }
    // Closes the channel; no call of `onRequest` follows.
    void stop();

  private:
    void run();
    void serve(rpc::Socket& connection);
    std::string answer(const std::string& record);

    rpc::Socket listener_;
    std::uint16_t port_ = 0;
    std::string serverHost_;
    std::string handle_;
    std::function<void()> onRequest_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace visa
