// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "controller/controller_device.h"

#include "core/message_device.h"
#include "core/options.h"
#include "scpi/common_commands.h"
#include "sim/rx4160_identity.h"

namespace sim {
namespace {

// Provides the mainframe's controller as a message-based device: createController turns the
// configuration into an identity, a serial and a record limit, then builds the device from them.
// The constructor adds the common commands to the device's own SCPI engine before attaching it to
// the base, and the engine reaches identification, reset and self-test through the private
// Instrument interface.
class ControllerDevice final : public MessageDevice, private scpi::Instrument {
  public:
    ControllerDevice(VxiIdentity identity, std::string serial, std::size_t recordLimit)
        : MessageDevice(std::move(identity), recordLimit),
          serial_(std::move(serial)),
          engine_(*this) {
        scpi::addCommonCommands(engine_);
        attachEngine(engine_);
    }
    // Called here because engine_ and serial_ are already destroyed when the base destructor runs.
    ~ControllerDevice() override { shutdown(); }

  private:
    std::string identification() override {
        return std::string(identity::kMakerName) + "," + identity::kControllerModel + "," +
               serial_ + "," + identity::kControllerFirmware;
    }
    void reset() override {}
    std::optional<int> selfTest(bool) override { return 0; }

    std::string serial_;
    scpi::Engine engine_;
};

}  // namespace

std::shared_ptr<Device> createController(const DeviceConfig& config, std::string& error) {
    OptionReader reader(config.kind, config.options);
    VxiIdentity identity;
    identity.manufacturerName = identity::kMakerName;
    identity.modelName = identity::kControllerModel;
    const CommonDefaults defaults{0, 0, identity::kMessageBasedA16Only | identity::kManufacturerId,
                                  identity::kNoRequiredMemory | identity::kControllerModelCode};
    std::string serial = identity::kControllerSerial;
    long long record = 1024;
    readCommonOptions(reader, config, defaults, identity);
    reader.word("serial", 20, serial);
    reader.integer("record", 0, 100000, record);
    // Checked once after all the reads, so a bad option among them gives null with error set, and
    // no device is built.
    if (!reader.finish()) {
        error = reader.error();
        return nullptr;
    }
    return std::make_shared<ControllerDevice>(std::move(identity), std::move(serial),
                                              static_cast<std::size_t>(record));
}

}  // namespace sim
