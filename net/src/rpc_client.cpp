// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <rxnet/rpc_client.h>

#include <random>

namespace rpc {
namespace {

// What one receive asks for at least: a short reply and the start of a long one; the rest of a
// long one comes in a receive sized by its record header.
constexpr std::size_t kReceiveRoom = 16 * 1024;

}  // namespace

RpcClient::RpcClient(std::uint32_t program, std::uint32_t version, std::size_t maxReply)
    : program_(program), version_(version), nextXid_(std::random_device{}()), records_(maxReply) {}

IoResult RpcClient::connect(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                            std::string& error) {
    broken_ = false;
    return connectTcp(host, port, deadline, socket_, error);
}

IoResult RpcClient::connectLocal(const std::string& path, Clock::time_point deadline,
                                 std::string& error) {
    broken_ = false;
    return rpc::connectLocal(path, deadline, socket_, error);
}

void RpcClient::close() {
    socket_.close();
    broken_ = true;
}

CallResult RpcClient::call(std::uint32_t procedure, std::string_view arguments,
                           Clock::time_point deadline, std::string& results) {
    std::string_view view;
    CallResult result = call(procedure, arguments, deadline, view);
    results.assign(view);
    return result;
}

CallResult RpcClient::call(std::uint32_t procedure, std::string_view arguments,
                           Clock::time_point deadline, std::string_view& results) {
    results = {};
    if (!connected()) return CallResult::Lost;
    CallHeader header;
    header.xid = nextXid_++;
    header.program = program_;
    header.version = version_;
    header.procedure = procedure;
    std::string record = encodeRecord(encodeCall(header, arguments));
    std::size_t sent = 0;
    IoResult r = sendAll(socket_.fd(), record, deadline, sent);
    if (r == IoResult::Timeout && sent == 0) return CallResult::Timeout;
    if (r != IoResult::Ok) {
        // Half a record on the stream: nothing after it could be framed again.
        broken_ = true;
        return CallResult::Lost;
    }
    return receiveReply(header.xid, deadline, results);
}

CallResult RpcClient::receiveReply(std::uint32_t xid, Clock::time_point deadline,
                                   std::string_view& results) {
    // The reply to the call just sent is not there yet; what follows its first bytes may be.
    bool first = true;
    for (;;) {
        std::string_view record;
        RecordReader::Result next = records_.next(record);
        if (next == RecordReader::Result::TooLarge) {
            broken_ = true;
            return CallResult::Lost;
        }
        if (next == RecordReader::Result::Record) {
            XdrReader reader(record);
            ReplyHeader reply;
            if (!decodeReplyHeader(reader, reply)) {
                broken_ = true;
                return CallResult::Lost;
            }
            if (reply.xid != xid) continue;  // the late reply of a call given up on
            lastReply_ = reply;
            if (!reply.accepted || reply.acceptStatus != AcceptStatus::Success)
                return CallResult::Refused;
            results = reader.rest();
            return CallResult::Ok;
        }
        std::span<char> room = records_.room(kReceiveRoom);
        std::size_t got = 0;
        IoResult r = first && records_.buffered() == 0
                         ? awaitSome(socket_.fd(), room.data(), room.size(), deadline, got)
                         : receiveSome(socket_.fd(), room.data(), room.size(), deadline, got);
        first = false;
        if (r == IoResult::Timeout) return CallResult::Timeout;
        if (r != IoResult::Ok) {
            broken_ = true;
            return CallResult::Lost;
        }
        records_.commit(got);
    }
}

}  // namespace rpc
