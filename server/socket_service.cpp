// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "socket_service.h"

#include "message_framer.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

namespace sim::server {
namespace {

constexpr std::size_t kReceiveChunk = 4096;
// The instrument's input buffer: a longer message is refused by the instrument itself.
constexpr std::size_t kMaxMessage = 64 * 1024;
// How long one wait for a response lasts before the connection looks whether it is over.
constexpr auto kSlice = std::chrono::milliseconds(100);

// Waits for at least one byte of the client, for as long as the socket's receive time-out (the
// idle time-out, set once for the connection): one blocking recv, where a wait by poll() costs a
// recv that finds nothing, the poll and the recv again for every message. The listener ends the
// wait at a stop by shutting the socket down, which recv sees as the end of the stream.
rpc::IoResult receive(int fd, char* buffer, std::size_t max, std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, max, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return rpc::IoResult::Ok;
        }
        if (n == 0) return rpc::IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return rpc::IoResult::Timeout;
        const bool broken = errno == ECONNRESET || errno == ETIMEDOUT || errno == ENOTCONN ||
                            errno == EHOSTUNREACH || errno == ENETUNREACH || errno == EBADF;
        return broken ? rpc::IoResult::Closed : rpc::IoResult::Error;
    }
}

bool setReceiveTimeout(int fd, std::chrono::milliseconds timeout) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timeval t{};
    t.tv_sec = static_cast<time_t>(seconds.count());
    t.tv_usec = static_cast<suseconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds).count());
    // A time-out of zero would wait for ever.
    if (t.tv_sec == 0 && t.tv_usec == 0) t.tv_usec = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) == 0;
}

// One connection, served on the calling thread: it reads the client's messages, writes each to
// the instrument and sends the instrument's responses back before it takes the next one, as a
// socket instrument answers in turn (a message that overtook a response would be taken for a
// new one that interrupts it, -410). A query thus costs no hand-off between threads. The
// instrument is given back as soon as the response is out of it, before it is sent.
class RawConnection {
  public:
    RawConnection(SharedInstrument& instrument, rpc::Socket& socket, SocketLimits limits,
                  ConnectionRecord& record)
        : instrument_(instrument),
          socket_(socket),
          limits_(limits),
          record_(record),
          id_(newClientId()) {}

    void run();

  private:
    void take(const MessageFramer::Piece& piece);
    bool deliver(std::string_view message);
    bool collectResponse();
    bool send();

    SharedInstrument& instrument_;
    rpc::Socket& socket_;
    SocketLimits limits_;
    ConnectionRecord& record_;
    ClientId id_;
    MessageFramer framer_;
    std::string outbox_;       // response bytes taken from the instrument, not yet sent
    std::string message_;      // the message being received
    bool discarding_ = false;  // the rest of a message that was too long
    bool stopped_ = false;
    bool sendFailed_ = false;
    bool dropped_ = false;  // by the instrument's configured fault
    std::uint64_t bytesOut_ = 0;
};

bool RawConnection::deliver(std::string_view message) {
    // A raw socket has no time-out of its own: it waits as long as the instrument is busy or
    // locked, until the server stops. The connection owns the exchange from the message until
    // the instrument has nothing more to answer. The exchange may run on the thread of another
    // connection (SharedInstrument::exchange); this one waits for it meanwhile.
    bool collected = false;
    bool dropped = false;
    const std::function<bool()> work = [&] {
        if (instrument_.device().dropsConnection()) {
            dropped = true;
            return true;
        }
        instrument_.device().write(message, true);
        ++record_.messages;
        record_.keepMessage(message);
        collected = collectResponse();
        return collected;
    };
    if (instrument_.exchange(id_, work) != SharedInstrument::Wait::Granted) return false;
    if (dropped) {
        dropped_ = true;
        return false;
    }
    if (!collected || !send()) {
        sendFailed_ = true;
        return false;
    }
    return true;
}

void RawConnection::take(const MessageFramer::Piece& piece) {
    if (discarding_) {
        if (piece.endsMessage) discarding_ = false;
        return;
    }
    message_.append(piece.bytes);
    if (message_.size() > kMaxMessage) {
        if (!deliver(message_)) stopped_ = true;
        message_.clear();
        discarding_ = !piece.endsMessage;
        return;
    }
    if (!piece.endsMessage) return;
    if (!deliver(message_)) stopped_ = true;
    message_.clear();
}

bool RawConnection::collectResponse() {
    // Everything the message made the instrument answer, up to the END of its response message
    // (IEEE 488.2 gives one program message one response message), so that nothing is left in
    // the device when the exchange is given up; only a response longer than the buffer is sent
    // while the instrument is still this connection's.
    sim::Device& device = instrument_.device();
    while (!instrument_.stopping() && device.responsePending()) {
        if (outbox_.size() >= limits_.maxBufferedResponse && !send()) return false;
        ReadResult r =
            device.read(limits_.maxBufferedResponse - outbox_.size(), Clock::now() + kSlice);
        outbox_ += r.data;
        if (r.end) break;
    }
    return true;
}

bool RawConnection::send() {
    std::size_t sent = 0;
    rpc::IoResult result =
        rpc::sendAll(socket_.fd(), outbox_, Clock::now() + limits_.sendTimeout, sent);
    bytesOut_ += sent;
    outbox_.clear();
    return result == rpc::IoResult::Ok;
}

void RawConnection::run() {
    char buffer[kReceiveChunk];
    std::string ending = "closed by peer";
    if (!setReceiveTimeout(socket_.fd(), limits_.idleTimeout)) {
        ending = "receive failed";
        stopped_ = true;
    }
    while (!stopped_) {
        std::size_t got = 0;
        rpc::IoResult r = receive(socket_.fd(), buffer, sizeof buffer, got);
        if (r != rpc::IoResult::Ok) {
            if (r == rpc::IoResult::Error) ending = "receive failed";
            if (r == rpc::IoResult::Timeout) ending = idleEnding(limits_.idleTimeout);
            break;
        }
        record_.bytesIn += got;
        for (const MessageFramer::Piece& piece : framer_.feed({buffer, got})) {
            take(piece);
            if (stopped_) break;
        }
    }
    // A response this client will never read goes with it (release() discards it), so it
    // cannot reach the next one.
    instrument_.release(id_);
    if (instrument_.stopping())
        ending = "server stopped";
    else if (sendFailed_)
        ending = "client did not take its response";
    else if (dropped_)
        ending = "dropped by the instrument's fault_drop";
    if (!message_.empty() || discarding_) ending += " inside a message";
    record_.ending = ending;
    record_.bytesOut = bytesOut_;
}

}  // namespace

void SocketService::serve(rpc::Socket& socket, const std::string& peer) {
    ConnectionRecord record;
    record.service = "socket";
    record.peer = peer;
    record.target = instrument_.deviceName();
    RawConnection(instrument_, socket, limits_, record).run();
    log_.write(record);
}

}  // namespace sim::server
