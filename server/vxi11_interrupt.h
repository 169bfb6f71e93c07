// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The VXI-11 interrupt channel: the connection the server opens to the RPC server a client runs
// for DEVICE_INTR, one per core connection, on which a service request of an instrument becomes
// a device_intr_srq call carrying the handle the client's link gave device_enable_srq.
//
// Calls go out on a thread of the channel, so that neither the instrument nor any link ever
// waits for a client that is slow to answer. A client that does not take a call within the call
// time-out loses its channel; requests that come while too many are still to be sent are
// dropped (the status byte still tells the client what it missed).

#include "shared_instrument.h"

#include <rxnet/rpc_client.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sim::server {

class InterruptChannel {
  public:
    InterruptChannel(std::chrono::milliseconds callTimeout);
    ~InterruptChannel();
    InterruptChannel(const InterruptChannel&) = delete;
    InterruptChannel& operator=(const InterruptChannel&) = delete;

    // Connects to the client's interrupt server; false with the reason in `error`.
    bool connect(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                 std::string& error);
    // Queues one device_intr_srq with `handle`; never waits.
    void post(const std::string& handle);

  private:
    void run();

    std::chrono::milliseconds callTimeout_;
    rpc::RpcClient client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

// Which links want service requests, and the channels of their connections: what a service
// request of an instrument is fanned out over. Safe from any thread; the devices' service-request
// handlers hold it, so it outlives the service that made it.
class ServiceRequestRelay {
  public:
    bool hasChannel(std::uint64_t connection) const;
    void setChannel(std::uint64_t connection, std::shared_ptr<InterruptChannel> channel);
    // The channel goes; false when the connection had none.
    bool removeChannel(std::uint64_t connection);

    void enable(std::int32_t link, std::uint64_t connection, const SharedInstrument* instrument,
                std::string handle);
    void disable(std::int32_t link);

    // A service request of `instrument`: one device_intr_srq for each link that enabled them
    // and whose connection has a channel.
    void raise(const SharedInstrument* instrument);

  private:
    struct Enabled {
        std::uint64_t connection = 0;
        const SharedInstrument* instrument = nullptr;
        std::string handle;
    };
    mutable std::mutex mutex_;
    std::map<std::int32_t, Enabled> links_;
    std::map<std::uint64_t, std::shared_ptr<InterruptChannel>> channels_;
};

}  // namespace sim::server
