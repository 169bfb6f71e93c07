// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "instrument_proxy.h"

#include <sim/device.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Puts a test device in front of a simulated instrument under the same name, so that each arriving
// message passes through forward. That tries a pending disconnect first, then a one-time answer,
// then a standing answer, and otherwise passes the message to the instrument through exchange. The
// mutex guards these three settings, which a test may change while messages arrive, and is not
// held during the exchange itself.
constexpr auto kReplyWait = std::chrono::seconds(3);

}  // namespace

InstrumentProxy::InstrumentProxy(std::string resourceName) : name_(std::move(resourceName)) {
    instrument_ = rxvisa::simulatedDevice(name_);
    if (instrument_ == nullptr) throw std::runtime_error("no simulated device " + name_);
    device_ = std::make_shared<rxvisa::TestDevice>(instrument_->identity());
    device_->setReplyFunction([this](const std::string& message) { return forward(message); });
    rxvisa::registerTestDevice(name_, device_);
}

InstrumentProxy::~InstrumentProxy() {
    // The reply function captures this, and device_ is shared and may outlive the proxy, so the
    // link is cut first.
    device_->setReplyFunction({});
    rxvisa::unregisterTestDevice(name_);
}

void InstrumentProxy::answer(const std::string& query, std::string reply) {
    std::lock_guard lock(mutex_);
    answers_[query] = std::move(reply);
}

void InstrumentProxy::answerOnce(const std::string& query, std::string reply) {
    std::lock_guard lock(mutex_);
    answersOnce_[query] = std::move(reply);
}

void InstrumentProxy::stopAnswering(const std::string& query) {
    std::lock_guard lock(mutex_);
    answers_.erase(query);
}

void InstrumentProxy::sendToInstrument(const std::string& message) {
    instrument_->write(message, true);
}

int InstrumentProxy::count(const std::string& message) const {
    // Whole messages are compared, line feed included: "*RST" does not count "*RST\n".
    const std::vector<std::string> sent = device_->messages();
    return static_cast<int>(std::count(sent.begin(), sent.end(), message));
}

std::string InstrumentProxy::askInstrument(const std::string& query) {
    std::string reply = exchange(query).value_or("");
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
}

void InstrumentProxy::disconnectAt(const std::string& message) {
    std::lock_guard lock(mutex_);
    disconnectAt_ = message;
}

std::optional<std::string> InstrumentProxy::forward(const std::string& message) {
    bool disconnect = false;
    {
        std::lock_guard lock(mutex_);
        disconnect = disconnectAt_ == message;
        // Cleared on use, so the same message passes normally the next time.
        if (disconnect) disconnectAt_.reset();
    }
    if (disconnect) {
        device_->disconnect();
        return std::nullopt;
    }
    {
        std::lock_guard lock(mutex_);
        // Looked up before the standing answers: with A given once and B standing, the replies run
        // A, B, B.
        if (auto it = answersOnce_.find(message); it != answersOnce_.end()) {
            std::string reply = std::move(it->second);
            answersOnce_.erase(it);
            return reply;
        }
        if (auto it = answers_.find(message); it != answers_.end()) return it->second;
    }
    return exchange(message);
}

std::optional<std::string> InstrumentProxy::exchange(const std::string& message) {
    instrument_->write(message, true);
    // Without a question mark no reply is due, and reading would wait out the full three seconds.
    if (message.find('?') == std::string::npos) return std::nullopt;

    std::string reply;
    // One deadline covers all parts of a reply; it does not restart with each part.
    const auto deadline = sim::Clock::now() + kReplyWait;
    for (;;) {
        sim::ReadResult part = instrument_->read(4096, deadline);
        // Parts already read are kept on a timeout. Only a wholly empty reply becomes nullopt.
        if (part.status == sim::ReadResult::Status::Timeout) break;
        reply += part.data;
        if (part.end) break;
    }
    if (reply.empty()) return std::nullopt;
    return reply;
}
