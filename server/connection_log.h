// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The server's log: one line per connection, written when it ends, saying who it was, what it
// reached, how much it moved and how it ended, with the start of the last program message it
// sent. Calibration security codes in that message are masked; everything that came from the
// peer is escaped, so a line is always one printable line.
//
//     2026-01-05T10:11:12Z socket 127.0.0.1:40112 inst0 messages=3 in=21 out=44 closed by peer
//     last="*IDN?\n"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace sim::server {

// What one connection did, filled in as it runs.
struct ConnectionRecord {
    std::string service;  // "socket", "vxi11", "abort", "portmapper"
    std::string peer;
    std::string target;          // the instruments reached ("inst0", "inst0,inst1")
    std::uint64_t messages = 0;  // program messages, or RPC calls
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::string ending = "closed by peer";
    std::string lastMessage;  // the start of it: see keepMessage()

    // Keeps the start of a program message for the log line (at most kKeptBytes of it).
    void keepMessage(std::string_view message);
    static constexpr std::size_t kKeptBytes = 96;
};

// How a connection closed for its silence ends in the log.
std::string idleEnding(std::chrono::milliseconds idleTimeout);

class ConnectionLog {
  public:
    // Lines go to `out` (stderr, or a file the server opened); nullptr keeps no log.
    explicit ConnectionLog(std::FILE* out) : out_(out) {}
    void write(const ConnectionRecord& record);
    // A line about the server itself (start, stop).
    void note(std::string_view text);
    // A refused connection. Refusals come as fast as a peer can connect, so at most one line a
    // second is written; the next says how many were not.
    void noteRefusal(std::string_view text);

    // The line for a record, without the time stamp (for tests).
    static std::string format(const ConnectionRecord& record);

  private:
    void emit(const std::string& line);

    std::mutex mutex_;
    std::FILE* out_;
    std::mutex refusalMutex_;
    std::chrono::steady_clock::time_point lastRefusal_{};
    std::uint64_t unlogged_ = 0;
};

}  // namespace sim::server
