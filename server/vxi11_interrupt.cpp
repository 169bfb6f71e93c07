// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "vxi11_interrupt.h"

#include <rxnet/vxi11_protocol.h>

#include <utility>
#include <vector>

namespace sim::server {

namespace vx = rpc::vxi11;

namespace {

// Calls waiting to go out on one channel; more are dropped.
constexpr std::size_t kMaxPending = 64;
// device_intr_srq has no results: a reply is a header only.
constexpr std::size_t kMaxReply = 1024;

}  // namespace

InterruptChannel::InterruptChannel(std::chrono::milliseconds callTimeout)
    : callTimeout_(callTimeout), client_(vx::kInterruptProgram, vx::kInterruptVersion, kMaxReply) {}

// The order matters: the flag and the notify end an idle wait, the shutdown ends a call in
// progress, and only after the join, when run() can no longer use client_, is it closed.
InterruptChannel::~InterruptChannel() {
    {
        // Set under the mutex, so that run() cannot test the flag, miss the notify and then sleep
        // on.
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    client_.shutdown();  // a call waiting for its reply ends now
    // Without a successful connect() there is no thread to join.
    if (thread_.joinable()) thread_.join();
    client_.close();
}

bool InterruptChannel::connect(const std::string& host, std::uint16_t port,
                               Clock::time_point deadline, std::string& error) {
    if (client_.connect(host, port, deadline, error) != rpc::IoResult::Ok) return false;
    // Started only once the connection stands, so a failed connect leaves no thread behind.
    thread_ = std::thread([this] { run(); });
    return true;
}

void InterruptChannel::post(const std::string& handle) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The call being sent has already left the queue: with 64 handles waiting behind it, the
        // next one is dropped.
        if (stopping_ || pending_.size() >= kMaxPending) return;
        pending_.push_back(handle);
    }
    changed_.notify_all();
}

void InterruptChannel::run() {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
        // Tested before the queue, so handles still waiting at a stop are not sent.
        if (stopping_) return;
        std::string handle = std::move(pending_.front());
        pending_.pop_front();
        // The lock is not held during the call, so post() can queue more while the client takes
        // its time.
        guard.unlock();
        rpc::XdrWriter args;
        vx::put(args, vx::SrqParms{handle});
        std::string results;
        rpc::CallResult r =
            client_.call(vx::kDeviceIntrSrq, args.bytes(), Clock::now() + callTimeout_, results);
        guard.lock();
        if (r == rpc::CallResult::Lost || r == rpc::CallResult::Timeout) {
            // A client that does not answer gets no further calls: the channel is over.
            stopping_ = true;
            pending_.clear();
            return;
        }
    }
}

bool ServiceRequestRelay::hasChannel(std::uint64_t connection) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A channel that ended itself after a lost or timed-out call still counts until
    // removeChannel().
    return channels_.count(connection) != 0;
}

void ServiceRequestRelay::setChannel(std::uint64_t connection,
                                     std::shared_ptr<InterruptChannel> channel) {
    std::lock_guard<std::mutex> guard(mutex_);
    channels_[connection] = std::move(channel);
}

bool ServiceRequestRelay::removeChannel(std::uint64_t connection) {
    std::shared_ptr<InterruptChannel> gone;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = channels_.find(connection);
        if (it == channels_.end()) return false;
        // Moved out first, so that the erase under the lock destroys only an empty pointer and not
        // the channel, whose destructor joins a thread.
        gone = std::move(it->second);
        channels_.erase(it);
    }
    return true;  // `gone` stops its thread here, outside the lock
}

void ServiceRequestRelay::enable(std::int32_t link, std::uint64_t connection,
                                 const SharedInstrument* instrument, std::string handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Enabling a link again replaces its earlier handle.
    links_[link] = Enabled{connection, instrument, std::move(handle)};
}

void ServiceRequestRelay::disable(std::int32_t link) {
    std::lock_guard<std::mutex> guard(mutex_);
    links_.erase(link);
}

void ServiceRequestRelay::raise(const SharedInstrument* instrument) {
    std::vector<std::pair<std::shared_ptr<InterruptChannel>, std::string>> calls;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const auto& [link, e] : links_) {
            if (e.instrument != instrument) continue;
            auto it = channels_.find(e.connection);
            // The copied pointer keeps the channel alive if removeChannel() runs before the post.
            // Two enabled links of one connection give two calls on the same channel, each with
            // its own handle.
            if (it != channels_.end()) calls.emplace_back(it->second, e.handle);
        }
    }
    for (const auto& [channel, handle] : calls) channel->post(handle);
}

}  // namespace sim::server
