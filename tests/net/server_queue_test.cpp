// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The queue of raw-socket exchanges of one shared instrument, driven straight from threads: one
// exchange at a time, each exactly once, in the order they came while another ran or while a
// VXI-11 client held or locked the instrument; a hold that runs out is taken over without
// anyone's help, and a stop ends every wait.
#include "shared_instrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using sim::server::ClientId;
using sim::server::Clock;
using sim::server::newClientId;
using sim::server::SharedInstrument;
using Wait = SharedInstrument::Wait;
using namespace std::chrono_literals;

std::unique_ptr<SharedInstrument> makeInstrument() {
    sim::DeviceConfig config;
    config.kind = "rx4160";
    config.options["record"] = "0";
    std::string error;
    std::shared_ptr<sim::Device> device = sim::createDevice(config, error);
    EXPECT_NE(device, nullptr) << error;
    return std::make_unique<SharedInstrument>("inst0", "VXI0::24::INSTR", device);
}

// Socket exchanges started one after another (each given time to join the queue), recording the
// order in which they ran.
struct Arrivals {
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<Clock::time_point> at;
    std::vector<std::thread> threads;
    std::atomic<int> granted{0};
    // How long the first exchange takes: those that come meanwhile wait for it.
    std::chrono::milliseconds firstTakes{0};

    void start(SharedInstrument& instrument, int count) {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this, &instrument, i] {
                const std::function<bool()> work = [this, i] {
                    std::lock_guard<std::mutex> guard(mutex);
                    ran.push_back(i);
                    at.push_back(Clock::now());
                    if (i == 0) std::this_thread::sleep_for(firstTakes);
                    return true;
                };
                if (instrument.exchange(newClientId(), work) == Wait::Granted) ++granted;
            });
            std::this_thread::sleep_for(20ms);
        }
    }
    void join() {
        for (std::thread& t : threads) t.join();
    }
    std::vector<int> inOrder() const {
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(threads.size()); ++i) order.push_back(i);
        return order;
    }
};

TEST(ServerQueue, ExchangesThatComeWhileOneRunsFollowItInTheOrderTheyCame) {
    auto instrument = makeInstrument();
    Arrivals arrivals;
    arrivals.firstTakes = 300ms;
    arrivals.start(*instrument, 10);
    arrivals.join();
    EXPECT_EQ(arrivals.granted.load(), 10);
    EXPECT_EQ(arrivals.ran, arrivals.inOrder());
}

TEST(ServerQueue, ExchangesWaitingBehindAHoldTakeItOverInTheOrderTheyCame) {
    auto instrument = makeInstrument();
    const ClientId link = newClientId();
    const Clock::time_point far = Clock::now() + 10s;
    ASSERT_EQ(instrument->acquire(link, far, far), Wait::Granted);
    Arrivals arrivals;
    // The link's call ends and its hold starts while the first exchanges already wait; nothing
    // else happens: the first of them has to look again by itself when the hold runs out.
    std::thread hold([&] {
        std::this_thread::sleep_for(50ms);
        instrument->holdExchange(link, Clock::now() + 300ms);
    });
    const Clock::time_point start = Clock::now();
    arrivals.start(*instrument, 8);
    hold.join();
    arrivals.join();
    EXPECT_EQ(arrivals.granted.load(), 8);
    EXPECT_EQ(arrivals.ran, arrivals.inOrder());
    ASSERT_FALSE(arrivals.at.empty());
    EXPECT_GE(arrivals.at.front() - start, 300ms) << "the hold was kept";
    EXPECT_FALSE(instrument->ownsExchange(link)) << "taken over";
}

TEST(ServerQueue, ExchangesWaitingForALockRunInTheOrderTheyCameOnceItGoes) {
    auto instrument = makeInstrument();
    const ClientId link = newClientId();
    ASSERT_EQ(instrument->lock(link, Clock::now()), Wait::Granted);
    Arrivals arrivals;
    arrivals.start(*instrument, 8);
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard<std::mutex> guard(arrivals.mutex);
        EXPECT_TRUE(arrivals.ran.empty()) << "run under another client's lock";
    }
    EXPECT_TRUE(instrument->unlock(link));
    arrivals.join();
    EXPECT_EQ(arrivals.ran, arrivals.inOrder());
}

TEST(ServerQueue, ManyClientsAndALinkRunOneExchangeAtATimeEachOnce) {
    auto instrument = makeInstrument();
    constexpr int kClients = 32;
    constexpr int kExchanges = 300;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<long> runs{0};
    std::atomic<bool> clientsDone{false};
    const auto enter = [&] {
        if (inside.fetch_add(1) != 0) ++overlaps;
        std::this_thread::yield();
        inside.fetch_sub(1);
    };
    std::vector<std::thread> threads;
    std::vector<long> ranOwn(kClients, 0);
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            const ClientId id = newClientId();
            const std::function<bool()> work = [&, c] {
                enter();
                ++ranOwn[c];
                ++runs;
                return true;
            };
            for (int i = 0; i < kExchanges; ++i)
                ASSERT_EQ(instrument->exchange(id, work), Wait::Granted);
        });
    }
    // A VXI-11 link takes the instrument between the sockets' runs, now and then with a hold.
    std::thread link([&] {
        const ClientId id = newClientId();
        for (int i = 0; !clientsDone; ++i) {
            const Clock::time_point deadline = Clock::now() + 10s;
            ASSERT_EQ(instrument->acquire(id, deadline, deadline), Wait::Granted);
            enter();
            if (i % 4 == 0)
                instrument->holdExchange(id, Clock::now() + 1ms);
            else
                instrument->releaseExchange(id);
            std::this_thread::sleep_for(200us);
        }
        instrument->release(id);
    });
    for (std::thread& t : threads) t.join();
    clientsDone = true;
    link.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(runs.load(), long{kClients} * kExchanges);
    for (int c = 0; c < kClients; ++c) EXPECT_EQ(ranOwn[c], kExchanges) << "client " << c;
}

TEST(ServerQueue, AStopEndsEveryWaitingExchange) {
    auto instrument = makeInstrument();
    const ClientId link = newClientId();
    ASSERT_EQ(instrument->lock(link, Clock::now()), Wait::Granted);
    std::atomic<int> stopped{0};
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&] {
            const std::function<bool()> work = [&] {
                ++ran;
                return true;
            };
            if (instrument->exchange(newClientId(), work) == Wait::Stopped) ++stopped;
        });
    }
    std::this_thread::sleep_for(100ms);
    instrument->stop();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(stopped.load(), 6);
    EXPECT_EQ(ran.load(), 0);
    const std::function<bool()> late = [] { return true; };
    EXPECT_EQ(instrument->exchange(newClientId(), late), Wait::Stopped);
}

}  // namespace
