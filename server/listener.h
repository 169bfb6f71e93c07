// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A listening TCP socket and the connections it accepts, each served on a thread of its own.
// Connections beyond the server's budget are accepted and closed at once. stop() ends
// everything: no new connection, every open one shut down, every thread joined.

#include <rxnet/socket_io.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace sim::server {

// A numeric IPv4 or IPv6 address with a port, for bind().
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};
// False when `text` is not a numeric address.
bool parseAddress(const std::string& text, std::uint16_t port, SocketAddress& out);

// How many connections the whole server serves at once, and how many of them one host may
// have, so that one host cannot take them all.
class ConnectionBudget {
  public:
    ConnectionBudget(int limit, int perHost) : left_(limit), perHost_(perHost) {}
    enum class Take { Granted, ServerFull, HostFull };
    Take take(const std::string& host);
    void give(const std::string& host);

  private:
    std::mutex mutex_;
    int left_;
    int perHost_;
    std::map<std::string, int> hosts_;
};

class Listener {
  public:
    // Serves one accepted connection; returns when it is over. `peer` is "address:port".
    using Handler = std::function<void(rpc::Socket& socket, const std::string& peer)>;
    // Told of a connection refused for want of budget.
    using Refusal = std::function<void(const std::string& peer, ConnectionBudget::Take why)>;

    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { stop(); }

    // Binds and listens; `port` 0 takes a free one. False with the reason in `error`.
    bool open(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t port() const { return port_; }

    void start(Handler handler, Refusal refusal, ConnectionBudget& budget);
    void stop();

  private:
    struct Connection {
        std::thread thread;
        int fd = -1;
        std::atomic<bool> finished{false};
    };

    void acceptLoop();
    void reapFinished();

    rpc::Socket socket_;
    rpc::Socket wake_;  // an eventfd that ends the accept loop's poll()
    std::uint16_t port_ = 0;
    Handler handler_;
    Refusal refusal_;
    ConnectionBudget* budget_ = nullptr;
    std::thread acceptThread_;
    std::mutex mutex_;
    std::list<std::unique_ptr<Connection>> connections_;
    bool stopping_ = false;
};

}  // namespace sim::server
