// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "portmapper_service.h"

#include "listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim::server {

namespace pm = rpc::portmap;

namespace {

// The largest datagram taken; a call to the port mapper is far smaller.
constexpr std::size_t kMaxDatagram = 8800;

}  // namespace

// Answers port mapper calls from a fixed table of mappings, over TCP and UDP alike. Both
// transports end in call(), which picks the protocol version first, then the procedure, and
// decodes the arguments fully before it writes a result. TCP connections run through
// serveRpcStream() on their listener's threads, while UDP has one thread here that polls the
// socket together with an eventfd used to stop it. The table is read without a lock, so
// setMappings() has to come before either side starts serving.
Dispatch PortmapperService::call(const rpc::CallHeader& call, rpc::XdrReader& args,
                                 rpc::XdrWriter& results, const std::string& localAddress) const {
    if (call.program != pm::kProgram)
        return Dispatch::refuse(rpc::AcceptStatus::ProgramUnavailable);
    const auto garbage = Dispatch::refuse(rpc::AcceptStatus::GarbageArguments);
    if (call.version == pm::rpcbind::kVersion3 || call.version == pm::rpcbind::kVersion4) {
        if (call.procedure == pm::kNull) return args.done() ? Dispatch::success() : garbage;
        if (call.procedure != pm::rpcbind::kGetAddr)
            return Dispatch::refuse(rpc::AcceptStatus::ProcedureUnavailable);
        pm::rpcbind::Binding wanted = pm::rpcbind::getBinding(args);
        if (!args.done()) return garbage;
        std::string address;
        // A lookup that finds nothing is still a successful call: for another netid, or a program
        // that is not mapped, the address stays empty. The version must match exactly here, unlike
        // in GETPORT below.
        if (wanted.netid == "tcp" || wanted.netid == "tcp6") {
            for (const pm::Mapping& m : mappings_)
                if (m.program == wanted.program && m.version == wanted.version &&
                    m.protocol == pm::kProtocolTcp) {
                    // A universal address carries the port as two decimal bytes after the host, so
                    // port 1024 ends in ".4.0".
                    address = pm::rpcbind::universalAddress(localAddress,
                                                            static_cast<std::uint16_t>(m.port));
                    break;
                }
        }
        results.putString(address);
        return Dispatch::success();
    }
    // Versions 3 and 4 have returned above, so a caller using version 5, say, is told that 2 to 4
    // are served.
    if (call.version != pm::kVersion)
        return Dispatch::mismatch(pm::kVersion, pm::rpcbind::kVersion4);
    switch (call.procedure) {
        case pm::kNull: return args.done() ? Dispatch::success() : garbage;
        case pm::kSet:
        case pm::kUnset: {
            // Decoded only to tell a malformed call from a proper one; the mapping itself is
            // dropped and the answer is false.
            pm::getMapping(args);
            if (!args.done()) return garbage;
            results.putBool(false);
            return Dispatch::success();
        }
        case pm::kGetPort: {
            pm::Mapping wanted = pm::getMapping(args);
            if (!args.done()) return garbage;
            // The exact version first; else any version of the program (RFC 1833, as port mappers
            // have always answered).
            std::uint32_t port = 0;
            for (const pm::Mapping& m : mappings_)
                if (m.program == wanted.program && m.protocol == wanted.protocol &&
                    m.version == wanted.version)
                    port = m.port;
            // Port 0 means "not found" both here and in the reply. With version 1 of a program
            // mapped, a request for its version 9 fails the exact search and gets the port of
            // version 1 from this one.
            if (port == 0)
                for (const pm::Mapping& m : mappings_)
                    if (m.program == wanted.program && m.protocol == wanted.protocol) {
                        port = m.port;
                        break;
                    }
            results.putUint32(port);
            return Dispatch::success();
        }
        case pm::kDump:
            if (!args.done()) return garbage;
            pm::putMappingList(results, mappings_);
            return Dispatch::success();
        default: return Dispatch::refuse(rpc::AcceptStatus::ProcedureUnavailable);
    }
}

// Serves one TCP connection until it ends, then logs it in a single record that serveRpcStream()
// has filled in.
void PortmapperService::serveTcp(rpc::Socket& socket, const std::string& peer) {
    ConnectionRecord record;
    record.service = "portmapper";
    record.peer = peer;
    // Taken from the connected socket, so that a listener on a wildcard address still gives
    // GETADDR callers the concrete address they reached. The lambda below may hold it by reference
    // because serveRpcStream() returns before it goes out of scope.
    const std::string local = rpc::localAddress(socket.fd());
    RpcLimits limits;
    // Calls to the port mapper are short, so a record over 4096 bytes ends the connection long
    // before the default limit of 1 MiB would.
    limits.maxRecord = 4096;
    limits.idleTimeout = idleTimeout_;
    serveRpcStream(
        socket,
        [this, &local](const rpc::CallHeader& c, rpc::XdrReader& a, rpc::XdrWriter& r) {
            return call(c, a, r, local);
        },
        limits, record);
    log_.write(record);
}

bool PortmapperService::openUdp(const std::string& address, std::uint16_t port,
                                std::string& error) {
    SocketAddress a;
    if (!parseAddress(address, port, a)) {
        error = "\"" + address + "\" is not a numeric IPv4 or IPv6 address";
        return false;
    }
    rpc::Socket s(::socket(a.storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.valid() ||
        ::bind(s.fd(), reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0) {
        error = "cannot take UDP port " + std::to_string(port) + " on " + address + ": " +
                std::strerror(errno);
        return false;
    }
    rpc::Socket wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
        error = std::string("no event descriptor: ") + std::strerror(errno);
        return false;
    }
    // Both descriptors are moved into the members only once everything has succeeded, so a failed
    // attempt leaves the object as it was and the locals close themselves.
    udp_ = std::move(s);
    wake_ = std::move(wake);
    udpAddress_ = rpc::localAddress(udp_.fd());
    return true;
}

// Does nothing unless openUdp() has succeeded.
void PortmapperService::startUdp() {
    if (udp_.valid()) udpThread_ = std::thread([this] { udpLoop(); });
}

// A thread that never started or was already joined is not joinable, so this can be called again,
// as the destructor does after an explicit stop.
void PortmapperService::stopUdp() {
    if (!udpThread_.joinable()) return;
    std::uint64_t one = 1;
    if (::write(wake_.fd(), &one, sizeof one) < 0) {
        // A full eventfd counter is signalled already.
    }
    udpThread_.join();
}

void PortmapperService::udpLoop() {
    std::string datagram(kMaxDatagram, '\0');
    for (;;) {
        pollfd fds[2] = {{udp_.fd(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the socket, so a stop wins over waiting datagrams.
        if (fds[1].revents) return;
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        // With MSG_TRUNC the call returns the datagram's real length even when it did not fit: one
        // of 9000 bytes gives 9000, which exceeds the 8800 of the buffer and is dropped below.
        ssize_t n = ::recvfrom(udp_.fd(), datagram.data(), datagram.size(), MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A datagram longer than any call to the port mapper is not one: no answer.
        if (n <= 0 || static_cast<std::size_t>(n) > datagram.size()) continue;
        std::string reply =
            answerCall(std::string_view(datagram.data(), static_cast<std::size_t>(n)),
                       [this](const rpc::CallHeader& c, rpc::XdrReader& a, rpc::XdrWriter& r) {
                           return call(c, a, r, udpAddress_);
                       });
        // MSG_DONTWAIT drops the reply when the send buffer is full rather than stall this one
        // thread for every client; UDP callers have to expect loss anyway.
        if (!reply.empty())
            ::sendto(udp_.fd(), reply.data(), reply.size(), MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&from), fromLength);
    }
}

}  // namespace sim::server
