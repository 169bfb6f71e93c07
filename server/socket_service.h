// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Raw SCPI over TCP for one instrument (the "SOCKET" resource class): program messages in,
// each ended by a line feed, and every response the instrument gives sent back as it comes.
// Each connection is its own client of the shared instrument: a message is gathered until its
// line feed and handed over whole, and the connection owns the instrument's message exchange
// from then until the instrument has nothing more to answer. The response is taken into the
// connection's own bounded buffer before it is sent, so a client slow to read it holds up
// only itself. A message longer than the
// instrument's input buffer reaches it once, to be refused there (-363), and the rest of it up
// to its line feed is dropped.

#include "connection_log.h"
#include "shared_instrument.h"

#include <rxnet/socket_io.h>

#include <chrono>
#include <string>

namespace sim::server {

struct SocketLimits {
    // How long a response may wait for a client that does not read it.
    std::chrono::milliseconds sendTimeout{10000};
    // A connection that sends nothing for this long is closed.
    std::chrono::milliseconds idleTimeout{600000};
    // The most of a response kept for the client at once; a longer one is sent as it comes.
    std::size_t maxBufferedResponse = 1 << 20;
};

class SocketService {
  public:
    SocketService(SharedInstrument& instrument, ConnectionLog& log, SocketLimits limits)
        : instrument_(instrument), log_(log), limits_(limits) {}

    // Serves one connection until the client closes it, it breaks, or the server stops.
    void serve(rpc::Socket& socket, const std::string& peer);

  private:
    SharedInstrument& instrument_;
    ConnectionLog& log_;
    SocketLimits limits_;
};

}  // namespace sim::server
