// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160-sim under load and faults on loopback: 64 clients making 1,000 queries each while other
// clients die in the middle of a message, leave connections half open and send a message of over
// 1 MiB. The server keeps serving everyone else, refuses the oversized message with the
// instrument's input-buffer-overrun error, its memory stays bounded, and it stops cleanly (which,
// in the sanitizer build, means LeakSanitizer found nothing).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "line_client.h"
#include "sim_server.h"

namespace {

using net_test::LineClient;
using net_test::SimServer;

constexpr int kClients = 64;
constexpr int kQueriesPerClient = 1000;
constexpr int kDyingClients = 16;
constexpr int kHalfOpenClients = 4;
constexpr const char* kIdentification = "RX Project,RX4160A,RX41600001,A.02.03";

// The resident memory of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long value = 0;
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

TEST(ServerUnderLoad, KeepsServingWhileClientsDieHangAndOverflow) {
    // Room for every client of the test at once: the load, the half-open and dying ones, the
    // oversized message, all from the one host of loopback.
    const std::string room = std::to_string(kClients + kHalfOpenClients + kDyingClients + 8);
    SimServer server({"--max-connections", room, "--max-per-host", room});
    ASSERT_TRUE(server.running());
    const std::uint16_t port = server.socketPort();
    {
        LineClient warmUp(port);
        ASSERT_EQ(warmUp.query("*IDN?\n"), kIdentification);
    }
    const long memoryBefore = residentKiB(server.pid());

    // Connections that stay open, a message begun and never ended, for the whole test.
    std::vector<std::unique_ptr<LineClient>> halfOpen;
    for (int i = 0; i < kHalfOpenClients; ++i) {
        halfOpen.push_back(std::make_unique<LineClient>(port));
        halfOpen.back()->send("*IDN");
    }

    std::atomic<int> answered{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&] {
            LineClient client(port);
            for (int q = 0; q < kQueriesPerClient; ++q) {
                if (client.query("*IDN?\n") == kIdentification) {
                    ++answered;
                } else {
                    ++wrong;
                    return;  // a client that lost its answer stops: its next ones are off by one
                }
            }
        });
    }
    // Clients that vanish partway through a message, one after another while the load runs.
    threads.emplace_back([&] {
        for (int i = 0; i < kDyingClients; ++i) {
            LineClient dying(port);
            dying.send(std::string(1000 + 997 * i, 'A'));
            dying.close();
        }
    });
    // A message far over the instrument's input buffer, then the error it left.
    std::string overrun;
    threads.emplace_back([&] {
        LineClient big(port);
        big.send("*ESE " + std::string((1 << 20) + 4096, '0') + "1\n");
        for (int i = 0; i < 40 && overrun.empty(); ++i) {
            const std::string error = big.query("SYST:ERR?\n");
            if (error.rfind("-363", 0) == 0) overrun = error;
            if (error.rfind("+0", 0) == 0 || error.rfind('<', 0) == 0) break;
        }
        EXPECT_EQ(big.query("*IDN?\n"), kIdentification)
            << "the client that overflowed is served still";
    });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(answered.load(), kClients * kQueriesPerClient);
    EXPECT_NE(overrun, "") << "no input-buffer-overrun error for the oversized message";

    // The half-open connections cost no more than their own buffers.
    const long memoryAfter = residentKiB(server.pid());
    EXPECT_LT(memoryAfter - memoryBefore, 64 * 1024)
        << memoryBefore << " KiB before, " << memoryAfter << " KiB after";
    halfOpen.clear();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

}  // namespace
