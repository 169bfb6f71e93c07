// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Transport to a device that a test registered: every operation is answered by the device's
// script and faults (rxvisa::TestDevice).
#include "backends.h"
#include "test_device_state.h"

namespace visa {
namespace {

using rxvisa::TestDevice;

// Forwards each operation to the State of the shared device, which does its own locking. Only read
// passes its deadline on, as no other operation waits there. Word-serial commands are not
// overridden and so report VI_ERROR_NSUP_OPER.
class TestTransport final : public Transport {
  public:
    explicit TestTransport(std::shared_ptr<TestDevice> device) : device_(std::move(device)) {}

    ViStatus write(std::string_view bytes, bool end, Clock::time_point,
                   std::size_t& written) override {
        return state().write(bytes, end, written);
    }
    ViStatus read(std::size_t max, Clock::time_point deadline, std::string& out,
                  bool& end) override {
        return state().read(max, deadline, out, end);
    }
    ViStatus clear(Clock::time_point) override { return state().clear(); }
    ViStatus readStatusByte(Clock::time_point, ViUInt16& stb) override {
        return state().readStatusByte(stb);
    }
    ViStatus trigger(Clock::time_point) override { return state().trigger(); }
    ViStatus readRegister16(std::uint32_t offset, std::uint16_t& value) override {
        return state().readRegister16(offset, value);
    }
    ViStatus writeRegister16(std::uint32_t offset, std::uint16_t value) override {
        return state().writeRegister16(offset, value);
    }

  private:
    TestDevice::State& state() { return device_->state(); }
    std::shared_ptr<TestDevice> device_;
};

// Shares ownership of the device with the transports it hands out, so the device outlives each of
// them.
class TestResource final : public Resource {
  public:
    TestResource(ResourceName name, std::shared_ptr<TestDevice> device)
        : Resource(std::move(name), device->identity()), device_(std::move(device)) {}

    // Each call makes a new transport over the same device, so all connections draw on one queue
    // of replies and faults.
    ViStatus connect(std::unique_ptr<Transport>& out) override {
        out = std::make_unique<TestTransport>(device_);
        return VI_SUCCESS;
    }
    std::string interfaceDescription() const override { return canonicalName() + " (test device)"; }

  private:
    std::shared_ptr<TestDevice> device_;
};

}  // namespace

// The resource owns the device, and the device's handler refers back to the resource. A weak
// pointer there avoids a cycle that would keep both alive for good; once the resource is gone, a
// service request just sets its status bit.
std::shared_ptr<Resource> makeTestResource(ResourceName name, std::shared_ptr<TestDevice> device) {
    auto resource = std::make_shared<TestResource>(std::move(name), device);
    std::weak_ptr<TestResource> weak = resource;
    // Guards against raiseServiceRequest copying the handler on another thread while it is
    // replaced.
    std::lock_guard<std::mutex> guard(device->state().mutex);
    device->state().serviceRequestHandler = [weak] {
        if (auto r = weak.lock()) r->serviceRequest();
    };
    return resource;
}

}  // namespace visa
