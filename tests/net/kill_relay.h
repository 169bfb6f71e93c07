// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A loopback relay in front of one raw SCPI socket of a SimServer. It passes bytes both ways
// and counts the program messages its client sends; when the message numbered `killAt` comes,
// it kills the server before passing the message on, so that the client loses its connection
// at an exact point of what it is doing, not merely between two of its operations.

#include "listener.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace net_test {

class SimServer;

class KillRelay {
  public:
    KillRelay(SimServer& server, std::uint16_t serverPort);
    ~KillRelay() { listener_.stop(); }
    KillRelay(const KillRelay&) = delete;
    KillRelay& operator=(const KillRelay&) = delete;

    bool listening() const { return listening_; }
    std::string socketResource() const;

    // Complete messages (ended by a line feed) the client has sent so far, over every
    // connection.
    std::size_t messages() const { return messages_.load(); }
    // Kills the server when the client's message number `message` (counted as messages() does,
    // from 1) arrives; 0 never.
    void killAt(std::size_t message) { killAt_.store(message); }
    // Whether the server was killed; once true, the server may be touched again.
    bool killed() const { return killed_.load(std::memory_order_acquire); }

  private:
    void relay(rpc::Socket& client);
    // Counts the messages `bytes` ends and tells how many of its bytes may go on before the
    // server must die; `size` when it need not.
    std::size_t passable(const char* bytes, std::size_t size);

    SimServer& server_;
    std::uint16_t serverPort_;
    sim::server::ConnectionBudget budget_{4, 4};
    sim::server::Listener listener_;
    bool listening_ = false;
    std::atomic<std::size_t> messages_{0};
    std::atomic<std::size_t> killAt_{0};
    std::atomic<bool> killed_{false};
};

}  // namespace net_test
