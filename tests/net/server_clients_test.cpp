// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160-sim with many clients at once: every client gets its own answers whichever protocol it
// speaks, and no client holds the instrument or the connections against the others (one that
// stops reading, one that stays silent, one host that opens connection after connection), and a
// command line that cannot work is refused.
#include "line_client.h"
#include "sim_server.h"

#include <visa.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using net_test::LineClient;
using net_test::SimServer;
using namespace std::chrono_literals;

// Without the line feed, which LineClient::line() takes off.
const char* const kIdentification = "RX Project,RX4160A,RX41600001,A.02.03";

long msSince(rpc::Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(rpc::Clock::now() - start).count());
}

// The search goes on one character after each find, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A connection to the server's loopback address from the loopback address `source`, so that
// one test can be several hosts.
rpc::Socket connectFrom(const char* source, std::uint16_t port) {
    rpc::Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    EXPECT_EQ(::bind(s.fd(), reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    EXPECT_EQ(::connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return s;
}

// Whether the server closes `s` (rather than answering) within a few seconds.
bool closedByServer(rpc::Socket& s) {
    std::size_t sent = 0;
    // The result is not checked: a server that has already closed may make the send fail, and the
    // receive below decides.
    rpc::sendAll(s.fd(), "*IDN?\n", rpc::Clock::now() + 2s, sent);
    char c;
    std::size_t got = 0;
    // One byte of an answer is enough to show that the server took the connection.
    return rpc::receiveSome(s.fd(), &c, 1, rpc::Clock::now() + 5s, got) != rpc::IoResult::Ok;
}

// Forty threads share one resource manager and one instrument, half over each transport. Each sets
// a value and reads it back in 25 rounds, and every right reply is counted.
TEST(ServerClients, FortyMixedClientsEachGetTheirOwnReplies) {
    SimServer server;
    ASSERT_TRUE(server.running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server.portmapperPort()).c_str(), 1);
    ViSession rm = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    constexpr int kClients = 40;
    constexpr int kRounds = 25;
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // The client number is captured by value because the loop changes it; the rest is captured
        // by reference and lives until the threads are joined.
        threads.emplace_back([&, c] {
            // Every other client over VXI-11, where the query and the read of its reply are two
            // calls with other clients' messages in between.
            const bool socket = c % 2 == 0;
            const std::string resource =
                socket ? server.socketResource() : server.vxi11Resource("inst0");
            ViSession vi = VI_NULL;
            // In a thread a failed ASSERT leaves only this lambda. The rounds it skips are then
            // missing from the total below.
            ASSERT_EQ(viOpen(rm, resource.c_str(), VI_NULL, 5000, &vi), VI_SUCCESS);
            viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000);
            // A socket has no END, so without the termination character the read would wait for a
            // full buffer or the timeout.
            if (socket) viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE);
            for (int i = 0; i < kRounds; ++i) {
                // Values no other client uses: a reply that is another's shows.
                const std::string value = std::to_string(c * 6 + i % 6);
                // Setting and asking go in one message, so that no other client's *ESE can come
                // between them. Client 1 uses 6 to 11, client 2 uses 12 to 17, and the last
                // reaches 39 * 6 + 5 = 239, which still fits the eight-bit register.
                const std::string query = "*ESE " + value + ";*ESE?\n";
                ViUInt32 n = 0;
                ViStatus written = viWrite(vi, reinterpret_cast<ViConstBuf>(query.data()),
                                           static_cast<ViUInt32>(query.size()), &n);
                char reply[64] = {};
                ViStatus read = viRead(vi, reinterpret_cast<ViPBuf>(reply), sizeof reply, &n);
                const std::string got(reply, n);
                if (written >= VI_SUCCESS && read >= VI_SUCCESS && got == value + "\n") {
                    ++right;
                } else {
                    ADD_FAILURE() << (socket ? "socket" : "vxi11") << " client " << c << " round "
                                  << i << ": write " << written << " read " << read << " got \""
                                  << got << "\" for " << value;
                }
            }
            viClose(vi);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(right.load(), kClients * kRounds);
    // Closing the resource manager also closes the sessions opened from it, so it has to wait
    // until every thread is joined.
    viClose(rm);
    ::unsetenv("RXVISA_PORTMAPPER_PORT");
}

// One client asks without ever reading until the server stops taking its queries; a second client
// must then still be answered promptly.
TEST(ServerClients, AClientThatStopsReadingHoldsUpOnlyItself) {
    SimServer server;
    ASSERT_TRUE(server.running());
    // Queries, many more answers than the connection's buffers hold, and not one read.
    rpc::Socket stalled(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A small receive buffer, set before connecting, fills after few answers, so the server's
    // sends back up sooner.
    int small = 4096;
    ::setsockopt(stalled.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.socketPort());
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::connect(stalled.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ::fcntl(stalled.fd(), F_SETFL, O_NONBLOCK);
    // Queries until the server takes no more: it is then stuck sending answers.
    std::string queries;
    for (int i = 0; i < 10000; ++i) queries += "*IDN?\n";
    std::size_t offered = 0;
    auto lastProgress = rpc::Clock::now();
    // Ends once nothing has been taken for 500 ms; the ten seconds bound the loop if the server
    // goes on taking queries.
    for (auto start = rpc::Clock::now(); msSince(lastProgress) < 500 && msSince(start) < 10000;) {
        // The 60000 bytes are sent round and round. A partial send goes on at the very next byte,
        // so if 25001 were taken the next send starts at offset 25001, and the server sees one
        // unbroken stream of queries.
        ssize_t n = ::send(stalled.fd(), queries.data() + offered % queries.size(),
                           queries.size() - offered % queries.size(), MSG_NOSIGNAL);
        if (n > 0) {
            offered += static_cast<std::size_t>(n);
            lastProgress = rpc::Clock::now();
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    // Tells the two ways out of the loop apart: only a stall leaves the last progress this far
    // back.
    ASSERT_GE(msSince(lastProgress), 500) << "the server took every query";

    // The stalled socket stays open to the end of the test, so the server is still held up by it
    // during these queries.
    LineClient other(server.socketPort());
    auto start = rpc::Clock::now();
    for (int i = 0; i < 5; ++i) {
        other.send("*IDN?\n");
        EXPECT_EQ(other.line(3000ms), kIdentification) << "query " << i;
    }
    // The limit is for all five queries together, while each one alone may wait up to three
    // seconds.
    EXPECT_LT(msSince(start), 3000);
}

TEST(ServerClients, SilentSocketConnectionsAreClosed) {
    SimServer server({"--idle-timeout", "1"});
    ASSERT_TRUE(server.running());
    LineClient silent(server.socketPort());
    // The answer shows that the connection was accepted and served, so the close that follows
    // comes from silence and not from a refusal.
    EXPECT_EQ(silent.query("*IDN?\n"), kIdentification);
    auto start = rpc::Clock::now();
    EXPECT_EQ(silent.line(3000ms), "<closed>");
    // A little less than the full second, because the server may start counting before this side
    // has read the reply and taken its start time.
    EXPECT_GE(msSince(start), 800);
    EXPECT_NE(server.log().find("socket 127.0.0.1"), std::string::npos);
    EXPECT_NE(server.log().find("closed: idle for 1 s"), std::string::npos) << server.log();
}

TEST(ServerClients, OneHostGetsItsShareOfTheConnectionsAndRefusalsAreLoggedSparingly) {
    SimServer server({"--max-connections", "6", "--max-per-host", "3"});
    ASSERT_TRUE(server.running());
    // Holding the clients here keeps their connections open, so the host's share of three stays
    // used up while the others try. Each has been answered first, so all three are counted by
    // then.
    std::vector<std::unique_ptr<LineClient>> first;
    for (int i = 0; i < 3; ++i) {
        first.push_back(std::make_unique<LineClient>(server.socketPort()));
        EXPECT_EQ(first.back()->query("*IDN?\n"), kIdentification);
    }
    for (int i = 0; i < 20; ++i) {
        rpc::Socket more = connectFrom("127.0.0.1", server.socketPort());
        EXPECT_TRUE(closedByServer(more)) << "connection " << i << " over the host's share";
    }
    // Another host still gets in.
    rpc::Socket second = connectFrom("127.0.0.2", server.socketPort());
    // Three of the six connections are still free for the second host, so only the limit per host
    // can have turned the others away.
    EXPECT_FALSE(closedByServer(second));
    const std::string log = server.log();
    EXPECT_GE(count(log, "refused 127.0.0.1:"), 1u) << log;
    // Twenty refusals may leave at most three lines, so a host that keeps connecting cannot fill
    // the log.
    EXPECT_LE(count(log, "refused 127.0.0.1:"), 3u) << log;
    EXPECT_NE(log.find("its host has 3 connections already"), std::string::npos) << log;
}

TEST(ServerClients, RefusesCommandLinesThatCannotWork) {
    struct Row {
        const char* args;
        const char* message;
    };
    // Each row breaks one rule. Rows with --list show that the arguments are checked even when the
    // server is only to list; 3x must not be read as 3, and 65 is within the option's own range
    // but above the total of 64.
    const Row rows[] = {
        {"--socket-port 65535", "would run past 65535"},
        {"--socket-port 65535 --list", "would run past 65535"},
        {"--address 127.0.0.1x --list", "is not a numeric IPv4 or IPv6 address"},
        {"--address localhost", "is not a numeric IPv4 or IPv6 address"},
        {"--idle-timeout 0", "is not a number from 1 to 86400"},
        {"--max-per-host 65", "is more than the 64 connections"},
        {"--max-per-host 3x", "is not a number from 1 to 4096"},
    };
    for (const Row& row : rows) {
        // Port 0 for the other services keeps a port in use on this machine from being the reason
        // for the failure. Standard error is joined in because popen reads only standard output.
        const std::string command = std::string(RX4160_SIM) +
                                    " --vxi11-port 0 --abort-port 0 --portmapper-port 0 " +
                                    row.args + " 2>&1";
        std::FILE* out = ::popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char chunk[512];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
        const int status = ::pclose(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << row.args;
        // The status alone would not do, since the shell also exits with a nonzero status when it
        // cannot run the program.
        EXPECT_NE(text.find(row.message), std::string::npos) << row.args << ": " << text;
        EXPECT_EQ(text.find("ready"), std::string::npos) << row.args;
    }
}

}  // namespace
