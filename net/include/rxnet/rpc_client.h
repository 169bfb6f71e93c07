// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A client of one RPC program over one stream connection (TCP, or a local socket): a call is
// sent as one record and its reply is the next record with the same transaction id; replies to
// calls given up on earlier are skipped. One call at a time: the caller serialises.

#include "rpc_message.h"
#include "record_marking.h"
#include "socket_io.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rpc {

enum class CallResult {
    Ok,       // the results are in `results`
    Timeout,  // no reply by the deadline; the connection stays usable
    Lost,     // the connection closed or broke, or the peer sent what is not RPC
    Refused,  // the server answered but did not run the procedure (see lastReply())
};

class RpcClient {
  public:
    // `maxReply` bounds one reply record.
    RpcClient(std::uint32_t program, std::uint32_t version, std::size_t maxReply);

    IoResult connect(const std::string& host, std::uint16_t port, Clock::time_point deadline,
                     std::string& error);
    IoResult connectLocal(const std::string& path, Clock::time_point deadline, std::string& error);
    bool connected() const { return socket_.valid() && !broken_; }

    CallResult call(std::uint32_t procedure, std::string_view arguments, Clock::time_point deadline,
                    std::string& results);
    // The same, with the results seen where they were received: valid until the next call.
    CallResult call(std::uint32_t procedure, std::string_view arguments, Clock::time_point deadline,
                    std::string_view& results);
    const ReplyHeader& lastReply() const { return lastReply_; }

    // Safe from another thread: a call waiting on the connection returns Lost at once.
    void shutdown() { socket_.shutdown(); }
    void close();

    const Socket& socket() const { return socket_; }

  private:
    CallResult receiveReply(std::uint32_t xid, Clock::time_point deadline,
                            std::string_view& results);

    std::uint32_t program_;
    std::uint32_t version_;
    std::uint32_t nextXid_;
    Socket socket_;
    RecordReader records_;
    ReplyHeader lastReply_;
    bool broken_ = false;
};

}  // namespace rpc
