// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "shared_instrument.h"

#include <atomic>

namespace sim::server {

ClientId newClientId() {
    static std::atomic<ClientId> next{1};
    return next++;
}

SharedInstrument::SharedInstrument(std::string deviceName, std::string resourceName,
                                   std::shared_ptr<sim::Device> device)
    : deviceName_(std::move(deviceName)),
      resourceName_(std::move(resourceName)),
      device_(std::move(device)) {}

SharedInstrument::Wait SharedInstrument::acquire(ClientId client, Clock::time_point lockDeadline,
                                                 Clock::time_point exchangeDeadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (stopping_) return Wait::Stopped;
        auto now = Clock::now();
        if (lockedByOther(client)) {
            if (now >= lockDeadline) return Wait::Locked;
            changed_.wait_until(guard, lockDeadline);
            continue;
        }
        if (exchangeOwner_ != 0 && exchangeOwner_ != client) {
            if (now >= exchangeDeadline) return Wait::Timeout;
            changed_.wait_until(guard, exchangeDeadline);
            continue;
        }
        exchangeOwner_ = client;
        return Wait::Granted;
    }
}

void SharedInstrument::releaseExchange(ClientId client) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exchangeOwner_ != client) return;
    exchangeOwner_ = 0;
    changed_.notify_all();
}

bool SharedInstrument::ownsExchange(ClientId client) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return exchangeOwner_ == client;
}

SharedInstrument::Wait SharedInstrument::waitUnlocked(ClientId client, Clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (stopping_) return Wait::Stopped;
        if (!lockedByOther(client)) return Wait::Granted;
        if (Clock::now() >= deadline) return Wait::Locked;
        changed_.wait_until(guard, deadline);
    }
}

SharedInstrument::Wait SharedInstrument::lock(ClientId client, Clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        if (stopping_) return Wait::Stopped;
        if (lockOwner_ == 0 || lockOwner_ == client) {
            lockOwner_ = client;
            return Wait::Granted;
        }
        if (Clock::now() >= deadline) return Wait::Locked;
        changed_.wait_until(guard, deadline);
    }
}

bool SharedInstrument::unlock(ClientId client) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (lockOwner_ != client || client == 0) return false;
    lockOwner_ = 0;
    changed_.notify_all();
    return true;
}

void SharedInstrument::release(ClientId client) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exchangeOwner_ == client) exchangeOwner_ = 0;
    if (lockOwner_ == client) lockOwner_ = 0;
    changed_.notify_all();
}

void SharedInstrument::stop() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

bool SharedInstrument::stopping() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return stopping_;
}

}  // namespace sim::server
