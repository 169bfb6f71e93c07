// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rpcbind_registration.h"

#include <rxnet/rpc_client.h>

#include <chrono>

namespace sim::server {

namespace rb = rpc::portmap::rpcbind;

namespace {

// Enters the server's TCP programs in the system's rpcbind and takes them out again. Each SET or
// UNSET goes through call(), which makes its own connection to the local socket. Bindings that
// were accepted are kept in a list, and withdraw() works through that list after a failure, on a
// stop and at destruction.
constexpr auto kCallTimeout = std::chrono::seconds(3);
constexpr const char* kOwner = "rx4160-sim";

}  // namespace

bool RpcbindRegistration::call(std::uint32_t procedure, const rb::Binding& binding,
                               std::string& error) {
    rpc::RpcClient client(rpc::portmap::kProgram, rb::kVersion4, 4096);
    // One deadline covers both connecting and calling, so a procedure waits about three seconds in
    // total, not three for each step.
    auto deadline = rpc::Clock::now() + kCallTimeout;
    if (client.connectLocal(socketPath_, deadline, error) != rpc::IoResult::Ok) {
        error = "no rpcbind to register with: " + error;
        return false;
    }
    rpc::XdrWriter args;
    rb::putBinding(args, binding);
    std::string results;
    switch (client.call(procedure, args.bytes(), deadline, results)) {
        case rpc::CallResult::Ok: break;
        case rpc::CallResult::Timeout: error = "rpcbind did not answer"; return false;
        case rpc::CallResult::Lost: error = "rpcbind closed the connection"; return false;
        case rpc::CallResult::Refused: error = "rpcbind refused the call"; return false;
    }
    rpc::XdrReader reader(results);
    bool accepted = reader.getBool();
    // A reply that does not decode cleanly is reported as malformed before its boolean is used as
    // an answer.
    if (!reader.done()) {
        error = "rpcbind sent a malformed answer";
        return false;
    }
    if (!accepted) {
        error = "rpcbind refused to register program " + std::to_string(binding.program);
        return false;
    }
    return true;
}

bool RpcbindRegistration::registerAll(const std::vector<rpc::portmap::Mapping>& mappings,
                                      const std::string& address, std::string& error) {
    for (const rpc::portmap::Mapping& m : mappings) {
        if (m.protocol != rpc::portmap::kProtocolTcp) continue;
        rb::Binding b;
        b.program = m.program;
        b.version = m.version;
        // Only an IPv6 address contains a colon, and the netid has to name the matching transport.
        b.netid = address.find(':') != std::string::npos ? "tcp6" : "tcp";
        b.address = rb::universalAddress(address, static_cast<std::uint16_t>(m.port));
        b.owner = kOwner;
        // A stale entry (a server that did not stop cleanly) would make SET fail.
        rb::Binding stale = b;
        stale.address.clear();
        std::string ignored;
        // The outcome is ignored because usually there is nothing to remove; if rpcbind is out of
        // reach, the SET that follows reports it.
        call(rb::kUnset, stale, ignored);
        if (!call(rb::kSet, b, error)) {
            withdraw();
            return false;
        }
        // Added only after SET was accepted, so withdraw() removes just what this object
        // registered.
        registered_.push_back(b);
    }
    return true;
}

void RpcbindRegistration::withdraw() {
    for (const rb::Binding& b : registered_) {
        std::string ignored;
        call(rb::kUnset, b, ignored);
    }
    // Emptying the list makes a second call harmless, as when the destructor follows an explicit
    // withdrawal.
    registered_.clear();
}

}  // namespace sim::server
