// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "kill_relay.h"

#include "sim_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <string_view>

namespace net_test {
namespace {

// Gives one network operation five seconds from now. It is called anew for each operation, so a
// relay may live far longer than that.
rpc::Clock::time_point soon() { return rpc::Clock::now() + std::chrono::seconds(5); }

}  // namespace

// Port 0 lets the system choose a free port, which socketResource() then reports. A constructor
// cannot use ASSERT, so a failure is recorded and listening() stays false for the test to check.
KillRelay::KillRelay(SimServer& server, std::uint16_t serverPort)
    : server_(server), serverPort_(serverPort) {
    std::string error;
    listening_ = listener_.open("127.0.0.1", 0, error);
    if (!listening_) {
        ADD_FAILURE() << "cannot start the relay: " << error;
        return;
    }
    listener_.start([this](rpc::Socket& client, const std::string&) { relay(client); },
                    [](const std::string&, sim::server::ConnectionBudget::Take) {}, budget_);
}

std::string KillRelay::socketResource() const {
    return "TCPIP0::127.0.0.1::" + std::to_string(listener_.port()) + "::SOCKET";
}

void KillRelay::relay(rpc::Socket& client) {
    rpc::Socket server;
    std::string error;
    if (rpc::connectTcp("127.0.0.1", serverPort_, soon(), server, error) != rpc::IoResult::Ok)
        return;
    char chunk[4096];
    std::size_t got = 0, sent = 0;
    for (;;) {
        // The wait has no limit, as a client may be quiet for long. Hang-ups and errors also set
        // revents; the receive then fails and ends the relay.
        pollfd watched[] = {{client.fd(), POLLIN, 0}, {server.fd(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) return;
        if (watched[0].revents != 0) {
            if (rpc::receiveSome(client.fd(), chunk, sizeof chunk, soon(), got) !=
                rpc::IoResult::Ok)
                return;
            std::size_t pass = passable(chunk, got);
            if (rpc::sendAll(server.fd(), std::string_view(chunk, pass), soon(), sent) !=
                rpc::IoResult::Ok)
                return;
            // Whole messages before the fatal one have been sent on by now. The flag is stored
            // after kill() returns, so whoever sees killed() true also sees the server's state
            // after it.
            if (pass < got) {
                server_.kill();
                killed_.store(true, std::memory_order_release);
                return;
            }
        }
        if (watched[1].revents != 0) {
            if (rpc::receiveSome(server.fd(), chunk, sizeof chunk, soon(), got) !=
                    rpc::IoResult::Ok ||
                rpc::sendAll(client.fd(), std::string_view(chunk, got), soon(), sent) !=
                    rpc::IoResult::Ok)
                return;
        }
    }
}

std::size_t KillRelay::passable(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // The count starts from 1, so a killAt of 0 never matches.
        if (bytes[i] != '\n') continue;
        // The message is complete; the server dies before the relay passes on its end.
        if (++messages_ == killAt_.load()) {
            // Goes back to the start of the fatal message: with killAt 2 and the chunk "A\nB\n", i
            // is 3 and start 2, so "A\n" passes. The result is at most i and thus below size,
            // which is how relay() knows to kill. A beginning that came in an earlier chunk has
            // already gone through.
            std::size_t start = i;
            while (start > 0 && bytes[start - 1] != '\n') --start;
            return start;
        }
    }
    return size;
}

}  // namespace net_test
