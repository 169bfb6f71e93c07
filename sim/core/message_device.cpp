// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "core/message_device.h"

#include "rx/secret_mask.h"

namespace sim {

MessageDevice::MessageDevice(VxiIdentity identity, std::size_t recordLimit)
    : identity_(std::move(identity)), recordLimit_(recordLimit) {}

MessageDevice::~MessageDevice() { shutdown(); }

void MessageDevice::attachEngine(scpi::Engine& engine) {
    engine_ = &engine;
    engine.setMessageObserver([this](std::string_view message) {
        if (recordLimit_ == 0) return;
        if (record_.size() >= recordLimit_) record_.pop_front();
        std::string masked = rx::maskSecurityCodes(message);
        if (masked.size() > kRecordedBytes) masked.resize(kRecordedBytes);
        record_.push_back(std::move(masked));
    });
}

std::vector<std::string> MessageDevice::commandPatterns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return engine_->patterns();
}

void MessageDevice::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

MessageDevice::Transaction::Transaction(MessageDevice& device)
    : device_(device), lock_(device.mutex_) {
    device_.catchUp();
    nextChange_ = device_.nextChange();
}

MessageDevice::Transaction::~Transaction() {
    // What the operation started may already be due (a trigger with no delay).
    device_.catchUp();
    const bool request = device_.engine_->takeServiceRequest();
    std::function<void()> handler = request ? device_.serviceRequestHandler_ : nullptr;
    // Readers are woken by every operation, as they wait for what any of them may bring. The
    // watcher waits only for the time of the next change, so only an operation that moved it
    // wakes the watcher: waking it after every message cost two thread switches each.
    const bool wake = device_.waitingReaders_ > 0 || device_.nextChange() != nextChange_;
    lock_.unlock();
    if (wake) device_.changed_.notify_all();
    if (handler) handler();
}

void MessageDevice::catchUp() { engine_->resume(); }

void MessageDevice::write(std::string_view bytes, bool end) {
    Transaction transaction(*this);
    engine_->receive(bytes, end);
}

ReadResult MessageDevice::read(std::size_t max, Clock::time_point deadline) {
    Transaction transaction(*this);
    if (max == 0) return ReadResult{ReadResult::Status::Timeout, {}, false};
    engine_->readRequested();
    while (!engine_->hasOutput()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return ReadResult{ReadResult::Status::Timeout, {}, false};
        ++waitingReaders_;
        changed_.wait_until(transaction.lock(), std::min(deadline, nextChange()));
        --waitingReaders_;
        if (stopping_) return ReadResult{ReadResult::Status::Timeout, {}, false};
        catchUp();
    }
    ReadResult result;
    result.data = engine_->takeOutput(max, result.end);
    return result;
}

bool MessageDevice::responsePending() {
    Transaction transaction(*this);
    return engine_->responsePending();
}

std::uint8_t MessageDevice::serialPoll() {
    Transaction transaction(*this);
    return engine_->status().serialPoll();
}

void MessageDevice::deviceClear() {
    Transaction transaction(*this);
    engine_->deviceClear();
}

void MessageDevice::trigger() {
    Transaction transaction(*this);
    onBusTrigger();
}

void MessageDevice::onBusTrigger() { engine_->status().pushError(scpi::Error::TriggerIgnored); }

bool MessageDevice::readRegister16(std::uint32_t offset, std::uint16_t& value) {
    Transaction transaction(*this);
    switch (offset) {
        case 0x00: value = identity_.manufacturerId; return true;
        case 0x02: value = identity_.modelCode; return true;
        case 0x04: value = kStatusRegister; return true;
        default: return readDeviceRegister(offset, value);
    }
}

bool MessageDevice::writeRegister16(std::uint32_t offset, std::uint16_t value) {
    Transaction transaction(*this);
    if (offset == 0x04) return true;  // the control register: nothing here to reset or disable
    return writeDeviceRegister(offset, value);
}

bool MessageDevice::readDeviceRegister(std::uint32_t, std::uint16_t&) { return false; }
bool MessageDevice::writeDeviceRegister(std::uint32_t, std::uint16_t) { return false; }

void MessageDevice::setServiceRequestHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    serviceRequestHandler_ = std::move(handler);
    if (serviceRequestHandler_ && !watcher_.joinable() && !stopping_) {
        watcher_ = std::thread([this] { watchServiceRequests(); });
    }
}

void MessageDevice::watchServiceRequests() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        catchUp();
        if (engine_->takeServiceRequest() && serviceRequestHandler_) {
            std::function<void()> handler = serviceRequestHandler_;
            lock.unlock();
            changed_.notify_all();
            handler();
            lock.lock();
            continue;
        }
        const Clock::time_point wake = nextChange();
        if (wake == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, wake);
        }
    }
}

std::vector<std::string> MessageDevice::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {record_.begin(), record_.end()};
}

}  // namespace sim
