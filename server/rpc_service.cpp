// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rpc_service.h"

#include <rxnet/record_marking.h>

namespace sim::server {
namespace {

// Turns RPC call messages into replies, for streams and for single datagrams. Both go through
// answer(), which decodes the header, refuses a wrong RPC version or credential flavor itself, and
// otherwise lets the dispatcher run the call and encodes its outcome. The stream loop ends the
// connection on Broken or Close; the datagram path sends nothing for either. Calls on a stream are
// handled strictly one after another, so replies leave in the order of the calls.
enum class Answer { Reply, Broken, Close };

Answer answer(std::string_view message, const Dispatcher& dispatch, std::string& reply) {
    rpc::XdrReader reader(message);
    rpc::CallHeader call;
    // A reply sent to a server is as wrong on a stream as garbage; a datagram is just dropped.
    if (rpc::decodeCallHeader(reader, call) != rpc::CallDecode::Ok) return Answer::Broken;
    if (call.rpcVersion != rpc::kRpcVersion) {
        reply = rpc::encodeRpcMismatch(call.xid);
        return Answer::Reply;
    }
    // Nothing here checks who calls (the instrument protocols carry no authentication), but a
    // flavor that promises a check the server would not make is refused rather than ignored.
    if (call.credentialFlavor != static_cast<std::uint32_t>(rpc::AuthFlavor::None) &&
        call.credentialFlavor != static_cast<std::uint32_t>(rpc::AuthFlavor::Sys)) {
        reply = rpc::encodeAuthError(call.xid, rpc::kAuthBadCredentials);
        return Answer::Reply;
    }
    rpc::XdrWriter results;
    Dispatch d = dispatch(call, reader, results);
    // Tested before the status, because Dispatch::close() carries Success and would otherwise be
    // sent as an empty successful reply.
    if (d.closeConnection) return Answer::Close;
    if (d.status == rpc::AcceptStatus::Success)
        reply = rpc::encodeSuccess(call.xid, results.bytes());
    else if (d.status == rpc::AcceptStatus::ProgramMismatch)
        reply = rpc::encodeProgramMismatch(call.xid, d.lowVersion, d.highVersion);
    else
        reply = rpc::encodeAcceptError(call.xid, d.status);
    return Answer::Reply;
}

}  // namespace

std::string answerCall(std::string_view message, const Dispatcher& dispatch) {
    std::string reply;
    return answer(message, dispatch, reply) == Answer::Reply ? reply : std::string();
}

void serveRpcStream(rpc::Socket& socket, const Dispatcher& dispatch, const RpcLimits& limits,
                    ConnectionRecord& record) {
    rpc::RecordReader records(limits.maxRecord);
    std::string message;
    char chunk[16384];
    for (;;) {
        // Complete records already buffered are served before the socket is read again. A client
        // may send several calls at once, and waiting for more bytes first would leave the later
        // ones unanswered.
        rpc::RecordReader::Result next = records.next(message);
        if (next == rpc::RecordReader::Result::TooLarge) {
            record.ending =
                "closed: record longer than " + std::to_string(limits.maxRecord) + " bytes";
            return;
        }
        if (next == rpc::RecordReader::Result::Record) {
            std::string reply;
            const Answer a = answer(message, dispatch, reply);
            if (a == Answer::Broken) {
                record.ending = "closed: not an RPC call";
                return;
            }
            if (a == Answer::Close) {
                // An ending already in the record, such as one set by the dispatcher, is more
                // precise and is kept.
                if (record.ending.empty()) record.ending = "closed by the service";
                return;
            }
            // Counted before the send, so a call whose reply cannot be delivered is still counted.
            ++record.messages;
            std::string framed = rpc::encodeRecord(reply);
            std::size_t sent = 0;
            rpc::IoResult r =
                rpc::sendAll(socket.fd(), framed, rpc::Clock::now() + limits.sendTimeout, sent);
            // Added before the result is checked, so that the bytes of a partly sent reply are
            // included.
            record.bytesOut += sent;
            if (r != rpc::IoResult::Ok) {
                record.ending = r == rpc::IoResult::Timeout ? "client did not take its reply"
                                                            : "closed by peer";
                return;
            }
            continue;
        }
        std::size_t got = 0;
        // The deadline is renewed for each receive: the idle time runs from the last bytes that
        // arrived, not from the last complete call.
        rpc::IoResult r = rpc::receiveSome(socket.fd(), chunk, sizeof chunk,
                                           rpc::Clock::now() + limits.idleTimeout, got);
        if (r != rpc::IoResult::Ok) {
            record.ending = r == rpc::IoResult::Error     ? "receive failed"
                            : r == rpc::IoResult::Timeout ? idleEnding(limits.idleTimeout)
                                                          : "closed by peer";
            // Leftover bytes mean the stream stopped partway through a record, which the log tells
            // apart from an ending between calls.
            if (records.buffered() > 0) record.ending += " inside a record";
            return;
        }
        record.bytesIn += got;
        records.feed({chunk, got});
    }
}

}  // namespace sim::server
