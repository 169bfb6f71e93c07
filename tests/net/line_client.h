// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A raw-socket client of rx4160-sim on loopback that reads its replies line by line.

#include <rxnet/socket_io.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

namespace net_test {

class LineClient {
  public:
    explicit LineClient(std::uint16_t port) {
        std::string error;
        EXPECT_EQ(rpc::connectTcp("127.0.0.1", port, rpc::Clock::now() + std::chrono::seconds(5),
                                  socket_, error),
                  rpc::IoResult::Ok)
            << error;
    }
    void send(std::string_view bytes) {
        std::size_t sent = 0;
        EXPECT_EQ(
            rpc::sendAll(socket_.fd(), bytes, rpc::Clock::now() + std::chrono::seconds(5), sent),
            rpc::IoResult::Ok);
    }
    // The next line without its line feed; "<timeout>" or "<closed>" when none comes.
    std::string line(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
        auto deadline = rpc::Clock::now() + wait;
        for (;;) {
            if (std::size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            char chunk[4096];
            std::size_t got = 0;
            rpc::IoResult r = rpc::receiveSome(socket_.fd(), chunk, sizeof chunk, deadline, got);
            if (r == rpc::IoResult::Timeout) return "<timeout>";
            if (r != rpc::IoResult::Ok) return "<closed>";
            buffer_.append(chunk, got);
        }
    }
    std::string query(std::string_view message) {
        send(message);
        return line();
    }
    void close() { socket_.close(); }

  private:
    rpc::Socket socket_;
    std::string buffer_;
};

}  // namespace net_test
