// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// VXI-11 for every instrument of the server: the core channel, on which a client creates links
// to instruments by device name ("inst0", "inst1", ...) and does its I/O, and the abort channel,
// which ends a call in progress on a link. Each link is its own client of its instrument. A
// write without END is kept by the link until the write that ends the message, so a message
// reaches the instrument whole; a link's lock keeps every other client out of the instrument.
// A link whose message left a reply keeps the instrument's exchange until it has read the
// reply, within the io_timeout of its call; a read with nothing to read waits without it.
//
// A client that runs an interrupt server and asks for it with create_intr_chan gets service
// requests of the instruments its links enabled them for (vxi11_interrupt.h).
//
// Not served (answered "operation not supported"): device_docmd, and device_remote/device_local,
// which mean nothing on this bus.

#include "connection_log.h"
#include "rpc_service.h"
#include "shared_instrument.h"
#include "vxi11_interrupt.h"

#include <rxnet/socket_io.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sim::server {

struct Vxi11Limits {
    // What create_link announces as maxRecvSize: the most data one device_write may carry.
    std::uint32_t maxReceiveSize = 64 * 1024;
    // The most data one device_read returns, whatever it asks for.
    std::uint32_t maxReadSize = 1 << 20;
    std::size_t maxLinksPerConnection = 16;
    std::chrono::milliseconds sendTimeout{10000};
    // A connection that sends no call for this long is closed (its links and locks go).
    std::chrono::milliseconds idleTimeout{600000};
    // How long the server tries to connect an interrupt channel, and waits for a client to take
    // one device_intr_srq, before it gives the channel up.
    std::chrono::milliseconds interruptTimeout{2000};
};

class Vxi11Service {
  public:
    Vxi11Service(std::vector<SharedInstrument*> instruments, ConnectionLog& log,
                 Vxi11Limits limits);
    ~Vxi11Service();

    // The port of the abort channel, which create_link tells every client.
    void setAbortPort(std::uint16_t port) { abortPort_ = port; }

    void serveCore(rpc::Socket& socket, const std::string& peer);
    void serveAbort(rpc::Socket& socket, const std::string& peer);

    struct Link;

  private:
    class CoreConnection;

    SharedInstrument* findInstrument(const std::string& deviceName) const;
    std::shared_ptr<Link> addLink(SharedInstrument& instrument, const std::string& peerHost,
                                  std::uint64_t connection);
    std::shared_ptr<Link> findLink(std::int32_t id) const;
    void removeLink(std::int32_t id);
    // Relays the service requests of `instrument` from now on (once is enough).
    void watchServiceRequests(SharedInstrument& instrument);

    std::vector<SharedInstrument*> instruments_;
    ConnectionLog& log_;
    Vxi11Limits limits_;
    std::atomic<std::uint16_t> abortPort_{0};
    mutable std::mutex linksMutex_;
    std::map<std::int32_t, std::shared_ptr<Link>> links_;
    std::atomic<std::uint64_t> nextConnection_{1};
    std::shared_ptr<ServiceRequestRelay> relay_ = std::make_shared<ServiceRequestRelay>();
    std::mutex watchedMutex_;
    std::set<SharedInstrument*> watched_;
};

}  // namespace sim::server
