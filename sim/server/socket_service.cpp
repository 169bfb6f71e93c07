// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "socket_service.h"

#include "message_framer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sim::server {
namespace {

constexpr std::size_t kReceiveChunk = 4096;
constexpr std::size_t kResponseChunk = 64 * 1024;
// The instrument's input buffer: a longer message is refused by the instrument itself.
constexpr std::size_t kMaxMessage = 64 * 1024;
// How long one wait for a response lasts before the connection looks whether it is over.
constexpr auto kSlice = std::chrono::milliseconds(100);

Clock::time_point farFuture() { return Clock::now() + std::chrono::hours(24 * 365); }

// One connection: the calling thread reads the client's messages and writes them to the
// instrument; a second thread sends the instrument's responses back.
class RawConnection {
public:
    RawConnection(SharedInstrument& instrument, rpc::Socket& socket, SocketLimits limits,
                  ConnectionRecord& record)
        : instrument_(instrument), socket_(socket), limits_(limits), record_(record),
          id_(newClientId()) {}

    void run();

private:
    void take(const MessageFramer::Piece& piece);
    bool deliver(std::string_view message);
    // Waits, with the mutex held, until every message delivered has been answered.
    bool waitForResponses(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
    void pump();
    bool sendResponses();

    SharedInstrument& instrument_;
    rpc::Socket& socket_;
    SocketLimits limits_;
    ConnectionRecord& record_;
    ClientId id_;
    MessageFramer framer_;
    std::string message_;     // the message being received
    bool discarding_ = false;  // the rest of a message that was too long
    bool stopped_ = false;

    // Guards the exchange: whether this connection owns it and how many delivered messages
    // may still have a response to send. Messages are written to the instrument under it, so
    // the responder never lets the exchange go between a message and its response.
    std::mutex mutex_;
    std::condition_variable work_;
    bool ownsExchange_ = false;
    unsigned inFlight_ = 0;
    std::atomic<bool> closing_{false};
    std::atomic<bool> sendFailed_{false};
    std::atomic<std::uint64_t> bytesOut_{0};
};

bool RawConnection::waitForResponses(std::unique_lock<std::mutex>& lock,
                                     Clock::time_point deadline) {
    while (inFlight_ > 0) {
        if (sendFailed_ || instrument_.stopping() || Clock::now() >= deadline) return false;
        work_.wait_for(lock, kSlice);
    }
    return true;
}

bool RawConnection::deliver(std::string_view message) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Each response goes out before the next message is taken, as a socket instrument answers
    // in turn; the instrument would take a message that overtakes a response for a new one
    // that interrupts it (-410).
    if (!waitForResponses(lock, farFuture())) return false;
    if (!ownsExchange_) {
        lock.unlock();
        // A raw socket has no time-out of its own: it waits as long as the instrument is busy
        // or locked, until the server stops.
        auto far = farFuture();
        SharedInstrument::Wait w = instrument_.acquire(id_, far, far);
        lock.lock();
        if (w != SharedInstrument::Wait::Granted) return false;
        ownsExchange_ = true;
    }
    ++inFlight_;
    instrument_.device().write(message, true);
    ++record_.messages;
    record_.keepMessage(message);
    work_.notify_all();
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

bool RawConnection::sendResponses() {
    sim::Device& device = instrument_.device();
    while (!closing_ && !instrument_.stopping() && device.responsePending()) {
        ReadResult r = device.read(kResponseChunk, Clock::now() + kSlice);
        if (r.data.empty()) continue;
        std::size_t sent = 0;
        rpc::IoResult result =
            rpc::sendAll(socket_.fd(), r.data, Clock::now() + limits_.sendTimeout, sent);
        bytesOut_ += sent;
        if (result != rpc::IoResult::Ok) return false;
    }
    return true;
}

void RawConnection::pump() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return inFlight_ > 0 || closing_; });
        if (closing_) return;
        unsigned answered = inFlight_;
        lock.unlock();
        bool sent = sendResponses();
        lock.lock();
        inFlight_ -= answered;
        work_.notify_all();
        if (!sent) {
            sendFailed_ = true;
            socket_.shutdown();
            return;
        }
        if (ownsExchange_ && inFlight_ == 0) {
            instrument_.releaseExchange(id_);
            ownsExchange_ = false;
        }
    }
}

void RawConnection::run() {
    std::thread responder([this] { pump(); });
    char buffer[kReceiveChunk];
    std::string ending = "closed by peer";
    while (!stopped_) {
        std::size_t got = 0;
        rpc::IoResult r =
            rpc::receiveSome(socket_.fd(), buffer, sizeof buffer, farFuture(), got);
        if (r != rpc::IoResult::Ok) {
            if (r == rpc::IoResult::Error) ending = "receive failed";
            // A client that only stopped sending still gets the answers it asked for.
            std::unique_lock<std::mutex> lock(mutex_);
            waitForResponses(lock, Clock::now() + limits_.sendTimeout);
            break;
        }
        record_.bytesIn += got;
        for (const MessageFramer::Piece& piece : framer_.feed({buffer, got})) {
            take(piece);
            if (stopped_) break;
        }
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        closing_ = true;
        work_.notify_all();
    }
    responder.join();
    // A response this client will never read must not reach the next one.
    if (ownsExchange_ && instrument_.device().responsePending()) instrument_.device().deviceClear();
    instrument_.release(id_);
    if (instrument_.stopping()) ending = "server stopped";
    else if (sendFailed_) ending = "client did not take its response";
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
