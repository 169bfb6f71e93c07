// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "kill_relay.h"

#include "sim_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net_test {
namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool sendAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

KillRelay::KillRelay(SimServer& server, std::uint16_t serverPort) : server_(server), serverPort_(serverPort) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot start the relay";
        if (fd >= 0) ::close(fd);
        return;
    }
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

KillRelay::~KillRelay() {
    if (thread_.joinable()) {
        char stop = 0;
        (void)!::write(stop_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

std::string KillRelay::socketResource() const {
    return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
}

void KillRelay::run() {
    for (;;) {
        pollfd watched[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) return;
        if (watched[1].revents != 0) return;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) relay(client);
    }
}

void KillRelay::relay(int client) {
    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(serverPort_);
    if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        char chunk[4096];
        for (bool open = true; open;) {
            pollfd watched[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(watched, 3, -1) < 0 || watched[2].revents != 0) break;
            if (watched[0].revents != 0) {
                ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                std::size_t pass = passable(chunk, static_cast<std::size_t>(n));
                open = sendAll(server, chunk, pass);
                if (pass < static_cast<std::size_t>(n)) {
                    server_.kill();
                    killed_.store(true, std::memory_order_release);
                    break;
                }
            }
            if (open && watched[1].revents != 0) {
                ssize_t n = ::recv(server, chunk, sizeof chunk, 0);
                open = n > 0 && sendAll(client, chunk, static_cast<std::size_t>(n));
            }
        }
    }
    if (server >= 0) ::close(server);
    ::close(client);
}

std::size_t KillRelay::passable(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n') continue;
        std::size_t number = ++messages_;
        // The message is complete; the server dies before the relay passes on its end.
        if (number == killAt_.load()) {
            std::size_t start = i;
            while (start > 0 && bytes[start - 1] != '\n') --start;
            return start;
        }
    }
    return size;
}

}  // namespace net_test
