// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The server side of ONC RPC on one stream connection: records in, one reply per call out, in
// order. What is not RPC at all (a record too long, a message that is not a call) ends the
// connection, since nothing after it can be trusted to be framed right; a call the server
// cannot run is answered with the refusal RFC 5531 gives for it, and the connection goes on.

#include "connection_log.h"

#include <rxnet/rpc_message.h>
#include <rxnet/socket_io.h>
#include <rxnet/xdr.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace sim::server {

// How a call was answered.
struct Dispatch {
    rpc::AcceptStatus status = rpc::AcceptStatus::Success;
    std::uint32_t lowVersion = 0;  // for ProgramMismatch
    std::uint32_t highVersion = 0;
    bool closeConnection = false;  // no reply: the connection is closed instead

    static Dispatch success() { return {}; }
    static Dispatch close() { return {rpc::AcceptStatus::Success, 0, 0, true}; }
    static Dispatch refuse(rpc::AcceptStatus s) { return {s, 0, 0, false}; }
    static Dispatch mismatch(std::uint32_t low, std::uint32_t high) {
        return {rpc::AcceptStatus::ProgramMismatch, low, high, false};
    }
};

// Runs one call: reads the arguments from `args` and writes the results to `results`. A
// dispatcher that finds the arguments malformed returns GarbageArguments.
using Dispatcher = std::function<Dispatch(const rpc::CallHeader& call, rpc::XdrReader& args,
                                          rpc::XdrWriter& results)>;

struct RpcLimits {
    std::size_t maxRecord = 1 << 20;
    std::chrono::milliseconds sendTimeout{10000};
    // How long the connection may wait for the next call before it is closed.
    std::chrono::milliseconds idleTimeout{600000};
};

// Serves calls until the peer closes, the stream breaks or the server shuts the socket down;
// counts calls and bytes into `record` and says how it ended.
void serveRpcStream(rpc::Socket& socket, const Dispatcher& dispatch, const RpcLimits& limits,
                    ConnectionRecord& record);

// The reply to one call message (a UDP datagram, say); empty when none is due.
std::string answerCall(std::string_view message, const Dispatcher& dispatch);

}  // namespace sim::server
