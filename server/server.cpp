// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "server.h"

#include <rxnet/vxi11_protocol.h>

namespace sim::server {
namespace {

namespace pm = rpc::portmap;

// A free port for TCP may be taken for UDP; a few tries find one free for both.
constexpr int kPortmapperTries = 16;

// Builds the whole server from its options and takes it down again. start() loads the instruments,
// opens every listening port, announces the RPC ports through rpcbind or the built-in port mapper,
// and only then starts accepting, so no client is served by a half-built server. Instruments,
// socket services and socket listeners are parallel lists in which one index means one instrument.
// Raw socket ports count up from the configured base, so base 5000 gives the third instrument
// 5002, while 0 leaves each port to the system. All listeners draw on one connection budget.
std::uint16_t socketPortOf(const ServerOptions& o, std::size_t index) {
    return o.socketPort == 0 ? 0 : static_cast<std::uint16_t>(o.socketPort + index);
}

}  // namespace

// The budget is computed from options_, not from the parameter, which has been moved from by then.
Server::Server(ServerOptions options, std::FILE* log)
    : options_(std::move(options)),
      log_(log),
      budget_(options_.maxConnections, perHostLimit(options_)),
      portmapper_(log_) {}

// Finds one port number that is free for both TCP and UDP: TCP picks it, and UDP then asks for the
// same one. If UDP cannot have it, another round lets the system choose again.
bool Server::openPortmapper(std::string& error) {
    for (int attempt = 0; attempt < kPortmapperTries; ++attempt) {
        // Opening again gives up the port taken before.
        if (!portmapperTcp_.open(options_.address, options_.portmapperPort, error)) return false;
        if (portmapper_.openUdp(options_.address, portmapperTcp_.port(), error)) return true;
        // A fixed port would only be asked for again with the same result, so the first failure is
        // final.
        if (options_.portmapperPort != 0) return false;
    }
    return false;
}

bool Server::start(std::string& error) {
    if (!loadInstruments(instruments_, error)) return false;
    // Checked once the number of instruments is known, since each one needs a port of its own, and
    // before any port is opened.
    if (!checkSocketPorts(options_, instruments_.size(), error)) return false;
    const std::chrono::milliseconds idle = std::chrono::seconds(options_.idleTimeoutSeconds);
    SocketLimits socketLimits;
    socketLimits.idleTimeout = idle;
    Vxi11Limits vxi11Limits;
    vxi11Limits.idleTimeout = idle;
    portmapper_.setIdleTimeout(idle);
    for (std::size_t i = 0; i < instruments_.size(); ++i) {
        SharedInstrument& instrument = *instruments_[i].instrument;
        auto listener = std::make_unique<Listener>();
        if (!listener->open(options_.address, socketPortOf(options_, i), error)) {
            error = instrument.deviceName() + " socket: " + error;
            return false;
        }
        // Service and listener are added together, only after the port is open, which keeps their
        // indexes in step with instruments_.
        socketServices_.push_back(std::make_unique<SocketService>(instrument, log_, socketLimits));
        socketListeners_.push_back(std::move(listener));
    }
    std::vector<SharedInstrument*> shared;
    // These are plain pointers; ownership stays with instruments_.
    for (auto& e : instruments_) shared.push_back(e.instrument.get());
    vxi11_ = std::make_unique<Vxi11Service>(shared, log_, vxi11Limits);
    if (!core_.open(options_.address, options_.vxi11Port, error)) {
        error = "VXI-11 core channel: " + error;
        return false;
    }
    if (!abort_.open(options_.address, options_.abortPort, error)) {
        error = "VXI-11 abort channel: " + error;
        return false;
    }
    // The port is read back from the listener because a configured 0 becomes a real number only
    // when it is opened. It has to be set before core_ starts serving.
    vxi11_->setAbortPort(abort_.port());

    std::vector<pm::Mapping> mappings = {
        {rpc::vxi11::kCoreProgram, rpc::vxi11::kCoreVersion, pm::kProtocolTcp, core_.port()},
        {rpc::vxi11::kAbortProgram, rpc::vxi11::kAbortVersion, pm::kProtocolTcp, abort_.port()},
    };
    if (options_.useRpcbind) {
        rpcbind_ = std::make_unique<RpcbindRegistration>(options_.rpcbindSocket);
        // Registration comes after both channels are open, so rpcbind is given real ports where
        // connections can already queue.
        if (!rpcbind_->registerAll(mappings, options_.address, error)) return false;
    } else {
        if (!openPortmapper(error)) {
            error = "port mapper: " + error;
            return false;
        }
        std::uint16_t port = portmapperTcp_.port();
        // The port mapper lists itself too, under one port number for both protocols, as
        // openPortmapper() arranged.
        mappings.push_back({pm::kProgram, pm::kVersion, pm::kProtocolTcp, port});
        mappings.push_back({pm::kProgram, pm::kVersion, pm::kProtocolUdp, port});
        portmapper_.setMappings(mappings);
    }

    auto refuse = [this](const std::string& peer, ConnectionBudget::Take why) {
        this->refuse(peer, why);
    };
    for (std::size_t i = 0; i < socketListeners_.size(); ++i) {
        // The lambda copies this pointer instead of referring to the loop's variables, which are
        // gone by the time a connection arrives. The service itself lives on the heap and does not
        // move.
        SocketService* service = socketServices_[i].get();
        socketListeners_[i]->start(
            [service](rpc::Socket& s, const std::string& peer) { service->serve(s, peer); }, refuse,
            budget_);
    }
    core_.start([this](rpc::Socket& s, const std::string& peer) { vxi11_->serveCore(s, peer); },
                refuse, budget_);
    abort_.start([this](rpc::Socket& s, const std::string& peer) { vxi11_->serveAbort(s, peer); },
                 refuse, budget_);
    if (!options_.useRpcbind) {
        portmapperTcp_.start(
            [this](rpc::Socket& s, const std::string& peer) { portmapper_.serveTcp(s, peer); },
            refuse, budget_);
        // Started after setMappings(), because the UDP thread reads the table without a lock.
        portmapper_.startUdp();
    }
    running_ = true;
    log_.note("serving " + std::to_string(instruments_.size()) + " instruments on " +
              options_.address);
    return true;
}

// Called by the listeners only for connections that were not granted, so any reason other than
// HostFull means that the server as a whole is full.
void Server::refuse(const std::string& peer, ConnectionBudget::Take why) {
    log_.noteRefusal(
        "refused " + peer + ": " +
        (why == ConnectionBudget::Take::HostFull
             ? "its host has " + std::to_string(perHostLimit(options_)) + " connections already"
             : std::to_string(options_.maxConnections) + " connections are served already"));
}

// Ends service in dependency order and runs once per start, since running_ is cleared at the top.
// Stopping a listener joins its connection threads, and one still waiting on an instrument would
// hold up that join, which is why the instruments go first.
void Server::stop() {
    if (!running_) return;
    running_ = false;
    // Waits for the instruments end first, so that every connection thread can finish.
    for (auto& e : instruments_) e.instrument->stop();
    for (auto& l : socketListeners_) l->stop();
    core_.stop();
    abort_.stop();
    portmapperTcp_.stop();
    portmapper_.stopUdp();
    // Null when the built-in port mapper is in use.
    if (rpcbind_) rpcbind_->withdraw();
    log_.note("stopped");
}

// Prints one line per endpoint for a person or a script to read, with the ports actually bound, so
// that a configured 0 shows up as the number the system chose. The "ready" line comes last and
// marks the list as complete.
void Server::printEndpoints(std::FILE* out) const {
    for (std::size_t i = 0; i < instruments_.size(); ++i) {
        const SharedInstrument& in = *instruments_[i].instrument;
        std::fprintf(out, "instrument %s resource=%s socket=%u model=\"%s\"\n",
                     in.deviceName().c_str(), in.resourceName().c_str(),
                     socketListeners_[i]->port(), instruments_[i].model.c_str());
    }
    std::fprintf(out, "vxi11 core=%u abort=%u\n", core_.port(), abort_.port());
    if (options_.useRpcbind)
        std::fprintf(out, "rpcbind socket=%s\n", options_.rpcbindSocket.c_str());
    else
        std::fprintf(out, "portmapper port=%u\n", portmapperTcp_.port());
    std::fprintf(out, "ready address=%s\n", options_.address.c_str());
    // Output to a pipe is buffered in full, and main() now blocks until a signal, so without the
    // flush a waiting script would not see these lines.
    std::fflush(out);
}

// Shows what start() would serve without opening a port. It uses the same loading, port check and
// socketPortOf() as start(), so the two agree; a port still to be chosen is printed as "free".
bool Server::printPlan(const ServerOptions& options, std::FILE* out, std::string& error) {
    std::vector<InstrumentEntry> instruments;
    if (!loadInstruments(instruments, error)) return false;
    if (!checkSocketPorts(options, instruments.size(), error)) return false;
    auto port = [](std::uint16_t p) { return p == 0 ? std::string("free") : std::to_string(p); };
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        const SharedInstrument& in = *instruments[i].instrument;
        std::fprintf(out, "instrument %s resource=%s socket=%s model=\"%s\"\n",
                     in.deviceName().c_str(), in.resourceName().c_str(),
                     port(socketPortOf(options, i)).c_str(), instruments[i].model.c_str());
    }
    std::fprintf(out, "vxi11 core=%s abort=%s\n", port(options.vxi11Port).c_str(),
                 port(options.abortPort).c_str());
    if (options.useRpcbind)
        std::fprintf(out, "rpcbind socket=%s\n", options.rpcbindSocket.c_str());
    else
        std::fprintf(out, "portmapper port=%s\n", port(options.portmapperPort).c_str());
    return true;
}

}  // namespace sim::server
