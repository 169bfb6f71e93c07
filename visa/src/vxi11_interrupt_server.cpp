// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "vxi11_interrupt_server.h"

#include <rxnet/record_marking.h>
#include <rxnet/rpc_message.h>
#include <rxnet/vxi11_protocol.h>

namespace visa {
namespace {

namespace vx = rpc::vxi11;
using Clock = rpc::Clock;

// How often a wait on the channel looks whether the session is closing.
constexpr auto kSlice = std::chrono::milliseconds(100);
// Limits each reply separately. stop() joins the thread, so a peer that does not take its reply
// can hold stop() up for this long.
constexpr auto kSendTimeout = std::chrono::seconds(2);
// A device_intr_srq is a header and a handle of at most 40 bytes.
constexpr std::size_t kMaxRecord = 4096;
constexpr std::uint32_t kNullProcedure = 0;

}  // namespace

// Everything run() reads is set before the thread starts, so the thread sees the finished values
// without a lock. When listening fails, no thread is started and the earlier fields keep their
// values.
bool Vxi11InterruptServer::start(const std::string& localAddress, const std::string& serverHost,
                                 std::string handle, std::function<void()> onRequest,
                                 std::string& error) {
    if (rpc::listenTcp(localAddress, listener_, error) != rpc::IoResult::Ok) return false;
    port_ = rpc::localPort(listener_.fd());
    serverHost_ = serverHost;
    handle_ = std::move(handle);
    onRequest_ = std::move(onRequest);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

// The join comes before the close because run() still uses the listener's descriptor until it
// returns. An idle thread sees stopping_ within one kSlice of 100 ms. Without a started thread the
// join is skipped. This must not be called from onRequest_, which runs on the thread being joined.
void Vxi11InterruptServer::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    listener_.close();
}

// Connections are served one at a time: the next is accepted only after serve() returns.
void Vxi11InterruptServer::run() {
    while (!stopping_) {
        rpc::Socket connection;
        rpc::IoResult r = rpc::acceptConnection(listener_.fd(), Clock::now() + kSlice, connection);
        if (r == rpc::IoResult::Timeout) continue;
        if (r != rpc::IoResult::Ok) return;
        // Only the instrument server this session is connected to may call it.
        if (rpc::peerAddress(connection.fd()) != serverHost_) continue;
        serve(connection);
    }
}

void Vxi11InterruptServer::serve(rpc::Socket& connection) {
    rpc::RecordReader records(kMaxRecord);
    char buffer[1024];
    while (!stopping_) {
        std::size_t got = 0;
        rpc::IoResult r =
            rpc::receiveSome(connection.fd(), buffer, sizeof buffer, Clock::now() + kSlice, got);
        if (r == rpc::IoResult::Timeout) continue;
        if (r != rpc::IoResult::Ok) return;
        // One receive may bring part of a record or several at once. The reader keeps an
        // incomplete one for the next feed, and the inner loop answers all complete ones before
        // receiving again.
        records.feed({buffer, got});
        std::string record;
        for (;;) {
            rpc::RecordReader::Result next = records.next(record);
            if (next == rpc::RecordReader::Result::TooLarge) return;
            if (next == rpc::RecordReader::Result::NeedMore) break;
            std::string reply = answer(record);
            // answer() gives an empty string when the call header cannot be decoded, so the
            // connection is dropped without a reply.
            if (reply.empty()) return;
            std::size_t sent = 0;
            if (rpc::sendAll(connection.fd(), rpc::encodeRecord(reply), Clock::now() + kSendTimeout,
                             sent) != rpc::IoResult::Ok)
                return;
        }
    }
}

// Runs onRequest_ before the reply is returned for sending, so a slow callback delays the reply
// and any later request.
std::string Vxi11InterruptServer::answer(const std::string& record) {
    rpc::XdrReader args(record);
    rpc::CallHeader call;
    if (rpc::decodeCallHeader(args, call) != rpc::CallDecode::Ok) return {};
    if (call.program != vx::kInterruptProgram)
        return rpc::encodeAcceptError(call.xid, rpc::AcceptStatus::ProgramUnavailable);
    // The lowest and highest supported versions are the same.
    if (call.version != vx::kInterruptVersion)
        return rpc::encodeProgramMismatch(call.xid, vx::kInterruptVersion, vx::kInterruptVersion);
    if (call.procedure == kNullProcedure)
        return args.done() ? rpc::encodeSuccess(call.xid, {})
                           : rpc::encodeAcceptError(call.xid, rpc::AcceptStatus::GarbageArguments);
    if (call.procedure != vx::kDeviceIntrSrq)
        return rpc::encodeAcceptError(call.xid, rpc::AcceptStatus::ProcedureUnavailable);
    vx::SrqParms p = vx::getSrqParms(args);
    if (!args.done()) return rpc::encodeAcceptError(call.xid, rpc::AcceptStatus::GarbageArguments);
    // A handle that is not this session's is answered but not believed.
    if (p.handle == handle_) onRequest_();
    return rpc::encodeSuccess(call.xid, {});
}

}  // namespace visa
