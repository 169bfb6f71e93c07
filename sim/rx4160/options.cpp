// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/options.h"

#include <random>

#include "core/options.h"
#include "sim/rx4160_identity.h"

namespace sim::rx4160 {
namespace {

// The calibration security code the instrument leaves the factory with.
constexpr char kFactorySecurityCode[] = "TQ8053";

// One row per function gives the option key of channel A; the same key with "_b" serves channel B.
// signedValue decides whether a constant may be negative.
struct InputKey {
    const char* key;
    Function function;
    double fallback;  // the default signal at channel A
    bool signedValue;
};
constexpr InputKey kInputKeys[] = {
    {"fres", Function::FourWireResistance, 1000.0, false},
    {"res", Function::Resistance, 1000.0, false},
    {"volt_ac", Function::VoltageAc, 1.0, false},
    {"volt_dc", Function::VoltageDc, 5.0, true},
    {"curr_ac", Function::CurrentAc, 0.02, false},
    {"curr_dc", Function::CurrentDc, 0.05, true},
};
// Inputs beyond these are overloads on every range; the bound keeps a value finite.
constexpr double kLargestSignal = 1e12;

}  // namespace

// Fills `options` step by step and asks the reader for the verdict only at the end, so the single
// calls go untested. On false, `options` may be partly filled and only `error` is meant for use.
bool readOptions(const DeviceConfig& config, DeviceOptions& options, std::string& error) {
    OptionReader reader(config.kind, config.options);
    VxiIdentity& identity = options.identity;
    identity.manufacturerName = identity::kMakerName;
    identity.modelName = identity::kMultimeterModel;
    const CommonDefaults defaults{2, 24, identity::kMessageBasedA16Only | identity::kManufacturerId,
                                  identity::kNoRequiredMemory | identity::kModelCode};
    readCommonOptions(reader, config, defaults, identity);

    ModelConfig& model = options.model;
    for (const InputKey& input : kInputKeys) {
        const double low = input.signedValue ? -kLargestSignal : 0.0;
        // Both signals start at their defaults, 0 for channel B, because read() leaves them
        // unchanged when the key is absent.
        InputSignal a = InputSignal::constant(input.fallback);
        InputSignal b = InputSignal::constant(0);
        InputSignal::read(reader, input.key, low, kLargestSignal, a);
        InputSignal::read(reader, std::string(input.key) + "_b", low, kLargestSignal, b);
        model.inputs.set(Channel::A, input.function, std::move(a));
        model.inputs.set(Channel::B, input.function, std::move(b));
    }
    reader.real("noise", 0, 1e6, model.noisePpm);
    // -1 lies outside the accepted range and so marks an absent seed, while an explicit 0 counts
    // as a seed. Without one, each start draws a new seed and the noise differs from run to run.
    long long seed = -1;
    reader.integer("seed", 0, 0x7FFFFFFFFFFFFFFF, seed);
    model.seed = seed >= 0 ? static_cast<std::uint64_t>(seed) : std::random_device{}();
    // Must follow the choice of the seed, which the faults are given.
    options.faults.read(reader, model.seed);
    reader.real("time_scale", 1e-3, 1e6, options.timeScale);
    std::string clock = "real";
    reader.keyword("clock", {"real", "manual"}, clock);
    options.manualClock = clock == "manual";

    model.serial = identity::kMultimeterSerial;
    reader.word("serial", 20, model.serial);
    model.securityCode = kFactorySecurityCode;
    reader.word("security_code", 12, model.securityCode);
    long long lineFrequency = 60;
    reader.integer("line_freq", 50, 400, lineFrequency);
    // The range check alone would let 55 through. The ok() test keeps an earlier error from being
    // followed by this one.
    if (reader.ok() && lineFrequency != 50 && lineFrequency != 60 && lineFrequency != 400) {
        reader.reject("line_freq must be 50, 60 or 400");
    }
    model.lineFrequency = static_cast<int>(lineFrequency);
    reader.integer("cal_count", 0, 32767, model.calibrationCount);
    long long selfTest = 0;
    reader.integer("selftest", 0, 65535, selfTest);
    // The reader fills a long long; the limit of 65535 makes the narrowing to int lossless.
    model.selfTestResult = static_cast<int>(selfTest);
    long long record = 1024;
    reader.integer("record", 0, 100000, record);
    options.recordLimit = static_cast<std::size_t>(record);

    if (!reader.finish()) {
        error = reader.error();
        return false;
    }
    return true;
}

}  // namespace sim::rx4160
