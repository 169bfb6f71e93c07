// Copyright the RX4160A project contributors; licensed under the MIT licence.
// What rx4160-sim takes from the network, without the network: as the first byte chooses, the
// bytes of a raw SCPI socket (cut into messages by the server's framer and given to a simulated
// RX4160A as the socket service gives them), one RPC call as a datagram brings it to the port
// mapper, or a VXI-11 core-channel stream of RPC records, served over a local socket pair.
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "connection_log.h"
#include "fuzz_input.h"
#include "message_framer.h"
#include "portmapper_service.h"
#include <rxnet/socket_io.h>
#include "rpc_service.h"
#include "shared_instrument.h"
#include "sim/device.h"
#include "vxi11_service.h"

namespace {

using namespace std::chrono_literals;

std::shared_ptr<sim::Device> createInstrument() {
    std::string error;
    auto device = sim::createDevice(
        {"rx4160", 24, {{"noise", "0"}, {"seed", "1"}, {"record", "0"}, {"time_scale", "1000"}}},
        error);
    if (!device) fuzz::fail("no simulated instrument: " + error);
    return device;
}

struct Server {
    std::shared_ptr<sim::Device> device = createInstrument();
    sim::server::SharedInstrument instrument{"inst0", "VXI0::24::INSTR", device};
    sim::server::ConnectionLog log{nullptr};
    sim::server::PortmapperService portmapper{log};
    sim::server::Vxi11Service vxi11{{&instrument}, log, sim::server::Vxi11Limits{}};
};

Server& server() {
    static Server s;
    return s;
}

void drain(sim::Device& device) {
    while (device.read(64 * 1024, sim::Clock::now()).status == sim::ReadResult::Status::Ok) {}
}

// The raw socket: the framer must hand on every byte, in order, cut only where messages end.
void socketBytes(const fuzz::FuzzInput& input) {
    sim::server::MessageFramer framer;
    sim::Device& device = *server().device;
    for (const fuzz::Part& part : input.parts()) {
        std::string handedOn;
        for (const auto& piece : framer.feed(part.bytes)) {
            handedOn += piece.bytes;
            device.write(piece.bytes, piece.endsMessage);
            if (piece.endsMessage) drain(device);
        }
        if (handedOn != part.bytes) fuzz::fail("the framer lost or reordered bytes");
    }
    device.deviceClear();
}

void portmapperCall(const std::string& message) {
    const Server& s = server();
    sim::server::answerCall(
        message, [&s](const rpc::CallHeader& call, rpc::XdrReader& args, rpc::XdrWriter& results) {
            return s.portmapper.call(call, args, results, "127.0.0.1");
        });
}

// The client writes its records and closes its side; the server must answer what it can and end
// the connection by itself.
void vxi11Stream(const std::string& records) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) fuzz::fail("no socket pair");
    rpc::Socket client(fds[0]);
    rpc::Socket serverSide(fds[1]);
    std::thread serving([&serverSide] {
        server().vxi11.serveCore(serverSide, "fuzz");
        serverSide.close();
    });
    std::size_t sent = 0;
    rpc::sendAll(client.fd(), records, rpc::Clock::now() + 2s, sent);
    ::shutdown(client.fd(), SHUT_WR);
    char reply[4096];
    std::size_t got = 0;
    while (rpc::receiveSome(client.fd(), reply, sizeof reply, rpc::Clock::now() + 5s, got) ==
           rpc::IoResult::Ok) {}
    client.close();
    serving.join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    switch (input.choice() % 3) {
        case 0: socketBytes(input); break;
        case 1: portmapperCall(input.rest()); break;
        default: vxi11Stream(input.rest()); break;
    }
    return 0;
}
