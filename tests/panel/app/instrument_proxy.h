// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A simulated multimeter seen through a test device: every message reaches the simulated
// instrument and its reply comes back, except the queries a test answers itself. The test
// device records what the panel sent and injects faults where a test needs one.

#include <rxvisa/testdevice.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {
class Device;
}

class InstrumentProxy {
  public:
    // Takes the place of the simulated device `resourceName` until destroyed.
    explicit InstrumentProxy(std::string resourceName);
    ~InstrumentProxy();
    InstrumentProxy(const InstrumentProxy&) = delete;
    InstrumentProxy& operator=(const InstrumentProxy&) = delete;

    // Answers the program message `query` (exactly as written, "VOLT:RANG?\n") with `reply`
    // instead of the instrument; the instrument never sees it.
    void answer(const std::string& query, std::string reply);
    // The same for the next time `query` comes only.
    void answerOnce(const std::string& query, std::string reply);
    void stopAnswering(const std::string& query);
    // The connection breaks as `message` next arrives: the instrument never sees it, and every
    // later operation of every session on it fails as on a lost connection.
    void disconnectAt(const std::string& message);

    // Sends a program message straight to the instrument, as another controller would; a query
    // returns the instrument's reply without its line feed.
    void sendToInstrument(const std::string& message);
    std::string askInstrument(const std::string& query);

    std::vector<std::string> messages() const { return device_->messages(); }
    int count(const std::string& message) const;
    bool received(const std::string& message) const { return count(message) > 0; }
    void clearMessages() { device_->clearMessages(); }

    rxvisa::TestDevice& device() { return *device_; }

  private:
    std::optional<std::string> forward(const std::string& message);
    std::optional<std::string> exchange(const std::string& message);

    std::string name_;
    std::shared_ptr<sim::Device> instrument_;
    std::shared_ptr<rxvisa::TestDevice> device_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::map<std::string, std::string> answersOnce_;
    std::optional<std::string> disconnectAt_;
};
