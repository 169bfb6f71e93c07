// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Stream sockets with deadlines, for the network transports and the simulator server: every
// wait is a poll() bounded by the caller's deadline, no call ever raises SIGPIPE, and a peer
// that goes away is reported as such, apart from a time-out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rpc {

using Clock = std::chrono::steady_clock;

enum class IoResult {
    Ok,
    Timeout,  // the deadline passed first
    Closed,   // the peer closed the connection, or it broke (reset, unreachable)
    Error,    // the call could not be made (bad address, no resources)
};

// Owns one file descriptor.
class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void close();
    // Ends both directions at once; a thread blocked on the socket wakes up. The descriptor
    // stays open until close().
    void shutdown() const;

  private:
    int fd_ = -1;
};

// Connects to `host` (a name, a dotted IPv4 address, or an IPv6 address without brackets)
// at `port`, trying each address the name resolves to until the deadline. Name resolution is
// bounded by the deadline too. `error` says what went wrong.
IoResult connectTcp(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                    Socket& out, std::string& error);
// Connects to a local (AF_UNIX) stream socket.
IoResult connectLocal(const std::string& path, Clock::time_point deadline, Socket& out,
                      std::string& error);

// Listens on the numeric address `address` ("127.0.0.1", "::1") at an ephemeral port, for at
// most a few pending connections; localPort() tells the port.
IoResult listenTcp(const std::string& address, Socket& out, std::string& error);
// Takes the next connection of the listening socket `fd`, waiting until the deadline.
IoResult acceptConnection(int fd, Clock::time_point deadline, Socket& out);

// Sends every byte, waiting while the peer's window is full. `sent` counts what went out, also
// when the deadline or a broken connection ends the transfer early.
IoResult sendAll(int fd, std::string_view bytes, Clock::time_point deadline, std::size_t& sent);
// Waits for at least one byte and takes at most `max`; `got` is 0 unless the result is Ok.
IoResult receiveSome(int fd, char* buffer, std::size_t max, Clock::time_point deadline,
                     std::size_t& got);
// The same for bytes that cannot have arrived yet (the reply to a request just sent): waits
// first, and so makes no receive that is bound to find nothing.
IoResult awaitSome(int fd, char* buffer, std::size_t max, Clock::time_point deadline,
                   std::size_t& got);

// The numeric address of the peer or of the local end ("127.0.0.1", "::1") and the port.
std::string peerAddress(int fd);
std::string localAddress(int fd);
std::uint16_t localPort(int fd);

// Milliseconds from now until `deadline`, clamped to what poll() takes; 0 when it has passed.
int millisecondsUntil(Clock::time_point deadline);

}  // namespace rpc
