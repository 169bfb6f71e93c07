// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Transport to a device of the in-process simulated VXI system. Every call goes straight to the
// device object, so an exchange costs what the simulator's parsing costs and nothing more; reads
// wait on the device's own condition variable.
#include "backends.h"

#include <sim/device.h>

namespace visa {
namespace {

class SimTransport final : public Transport {
  public:
    explicit SimTransport(std::shared_ptr<sim::Device> device) : device_(std::move(device)) {}

    ViStatus write(std::string_view bytes, bool end, Clock::time_point,
                   std::size_t& written) override {
        device_->write(bytes, end);
        written = bytes.size();
        return VI_SUCCESS;
    }

    ViStatus read(std::size_t max, Clock::time_point deadline, std::string& out,
                  bool& end) override {
        sim::ReadResult r = device_->read(max, deadline);
        end = false;
        if (r.status == sim::ReadResult::Status::Timeout || r.data.empty()) return VI_ERROR_TMO;
        if (r.data.size() > max) r.data.resize(max);  // never trust a peer with a bound
        out += r.data;
        end = r.end;
        return VI_SUCCESS;
    }

    ViStatus clear(Clock::time_point) override {
        device_->deviceClear();
        return VI_SUCCESS;
    }

    ViStatus readStatusByte(Clock::time_point, ViUInt16& stb) override {
        stb = device_->serialPoll();
        return VI_SUCCESS;
    }

    ViStatus trigger(Clock::time_point) override {
        device_->trigger();
        return VI_SUCCESS;
    }

    ViStatus wordSerialCommand(std::uint16_t command, Clock::time_point deadline) override {
        return statusOf(device_->wordSerialCommand(command, deadline));
    }

    ViStatus wordSerialResponse(Clock::time_point deadline, std::uint16_t& response) override {
        return statusOf(device_->wordSerialResponse(deadline, response));
    }

    ViStatus readRegister16(std::uint32_t offset, std::uint16_t& value) override {
        return device_->readRegister16(offset, value) ? VI_SUCCESS : VI_ERROR_BERR;
    }

    ViStatus writeRegister16(std::uint32_t offset, std::uint16_t value) override {
        return device_->writeRegister16(offset, value) ? VI_SUCCESS : VI_ERROR_BERR;
    }

  private:
    // A command the device refuses is a protocol error of the write; a query before the last
    // response was read, the multiple-query error.
    static ViStatus statusOf(sim::Device::WordSerialStatus s) {
        switch (s) {
            case sim::Device::WordSerialStatus::Ok: return VI_SUCCESS;
            case sim::Device::WordSerialStatus::Unsupported: return VI_ERROR_RAW_WR_PROT_VIOL;
            case sim::Device::WordSerialStatus::ResponsePending: return VI_ERROR_RESP_PENDING;
            case sim::Device::WordSerialStatus::Timeout: return VI_ERROR_TMO;
        }
        return VI_ERROR_SYSTEM_ERROR;
    }

    std::shared_ptr<sim::Device> device_;
};

class SimResource final : public Resource {
  public:
    SimResource(ResourceName name, std::shared_ptr<sim::Device> device)
        : Resource(std::move(name), device->identity()), device_(std::move(device)) {}

    ViStatus connect(std::unique_ptr<Transport>& out) override {
        out = std::make_unique<SimTransport>(device_);
        return VI_SUCCESS;
    }

    std::string interfaceDescription() const override {
        std::string prefix = name().interfaceType == VI_INTF_GPIB_VXI ? "GPIB-VXI"
                             : name().interfaceType == VI_INTF_GPIB   ? "GPIB"
                                                                      : "VXI";
        return prefix + std::to_string(name().board) + " (simulated system)";
    }

    const std::shared_ptr<sim::Device>& device() const { return device_; }

  private:
    std::shared_ptr<sim::Device> device_;
};

}  // namespace

std::shared_ptr<Resource> makeSimulatedResource(ResourceName name,
                                                std::shared_ptr<sim::Device> device) {
    auto resource = std::make_shared<SimResource>(std::move(name), device);
    std::weak_ptr<SimResource> weak = resource;
    device->setServiceRequestHandler([weak] {
        if (auto r = weak.lock()) r->serviceRequest();
    });
    return resource;
}

std::shared_ptr<sim::Device> simulatedDeviceOf(const Resource& resource) {
    auto* s = dynamic_cast<const SimResource*>(&resource);
    return s ? s->device() : nullptr;
}

}  // namespace visa
