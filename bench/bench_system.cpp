// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "bench_system.h"

#include <kprx4160.h>
#include <rxvisa/testdevice.h>
#include <sim/device.h>
#include <sim/rx4160.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace rxbench {
namespace {

// The options both multimeters and the floor device share.
const std::map<std::string, std::string> kDmmOptions = {{"seed", "1"}, {"time_scale", "1000000"}};
// The most messages the recording multimeter keeps; a learned operation must end below it, or
// its first messages would have been dropped from the record.
constexpr std::size_t kRecordLimit = 100000;

// Builds one line of the system description, its options in the map's key order. Slot 2 without
// recording gives "VXI0::24::INSTR rx4160 slot=2 seed=1 time_scale=1000000 record=0".
std::string dmmLine(const char* resource, int slot, bool recording) {
    std::string line = std::string(resource) + " rx4160 slot=" + std::to_string(slot);
    for (const auto& [key, value] : kDmmOptions) line += " " + key + "=" + value;
    line += " record=" + std::to_string(recording ? kRecordLimit : 0);
    return line + "\n";
}

// Writes the system description and points the VISA library at it, once, before any session.
class BenchSystem {
  public:
    BenchSystem() {
        // The process id in the name keeps benchmark programs running at the same time from
        // overwriting each other's description.
        path_ = std::filesystem::temp_directory_path() /
                ("rxbench-" + std::to_string(getpid()) + ".system");
        std::ofstream out(path_);
        out << "VXI0::0::INSTR controller slot=0\n"
            << dmmLine(kMeasuredDmm, 2, false) << dmmLine(kRecordingDmm, 3, true);
        // Closing flushes the buffered text, so the test that follows also catches a write that
        // fails only at that point.
        out.close();
        if (!out) fail("cannot write the system description " + path_.string());
        setenv("RXVISA_SYSTEM", path_.c_str(), 1);
        unsetenv("RXVISA_TRACE");
        check(rxvisa::resetSimulatedSystem(), "loading the benchmark system");
    }
    ~BenchSystem() {
        // With an error code, remove reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

  private:
    std::filesystem::path path_;
};

// The function-local static is built on the first call; later calls do nothing. Its destructor
// runs at program exit, including an exit through fail().
void useBenchSystem() { static BenchSystem system; }

bool isQuery(std::string_view message) { return message.find('?') != std::string_view::npos; }

}  // namespace

void check(ViStatus status, const char* what) {
    // Positive completion codes pass as well as VI_SUCCESS, so converse() can still tell
    // VI_SUCCESS_MAX_CNT apart after its check.
    if (status >= VI_SUCCESS) return;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    fail(std::string(what) + " failed with status " + hex);
}

void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark set-up: %s\n", what.c_str());
    std::exit(2);
}

ViSession driverSession(const char* resource) {
    useBenchSystem();
    static std::map<std::string, ViSession> sessions;
    // A resource not seen before gets a zero entry, VI_NULL, which marks it as not yet opened.
    // Being a reference, vi lets kprx4160_init store the new session straight into the map.
    ViSession& vi = sessions[resource];
    if (vi == VI_NULL) check(kprx4160_init(resource, VI_TRUE, VI_TRUE, &vi), "kprx4160_init");
    return vi;
}

std::shared_ptr<sim::Device> makeFloorDevice() {
    sim::DeviceConfig config;
    config.kind = "rx4160";
    config.logicalAddress = 24;
    config.options = kDmmOptions;
    config.options["record"] = "0";
    std::string error;
    std::shared_ptr<sim::Device> device = sim::createDevice(config, error);
    if (!device) fail("floor device: " + error);
    // The VISA library installs a service-request handler on every simulated device, and with it
    // the device's watcher thread; the floor device runs the same way.
    device->setServiceRequestHandler([] {});
    return device;
}

std::vector<std::string> messagesOf(const SessionStep& prepare, const SessionStep& operation) {
    const ViSession vi = driverSession(kRecordingDmm);
    const auto controls = sim::rx4160Controls(rxvisa::simulatedDevice(kRecordingDmm));
    if (!controls) fail("the recording multimeter is not simulated");
    check(kprx4160_reset(vi), "kprx4160_reset");
    if (prepare) prepare(vi);
    // Counted after the reset and `prepare`, so that their messages are left out: with 5 recorded
    // here and 8 after the operation, the last 3 are returned.
    const std::size_t before = controls->receivedMessages().size();
    operation(vi);
    std::vector<std::string> all = controls->receivedMessages();
    if (all.size() >= kRecordLimit) fail("the recording multimeter's record is full");
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
}

void replay(sim::Device& device, const std::vector<std::string>& messages) {
    // 16 MiB, meant to take a response in one read; a longer one comes in pieces, which the loop
    // below reads and discards up to the end mark.
    constexpr std::size_t kWholeResponse = std::size_t{1} << 24;
    for (const std::string& message : messages) {
        device.write(message, true);
        if (!isQuery(message)) continue;
        // One deadline covers the whole response, however many reads it takes.
        const auto deadline = sim::Clock::now() + std::chrono::seconds(5);
        for (;;) {
            sim::ReadResult r = device.read(kWholeResponse, deadline);
            if (r.status == sim::ReadResult::Status::Timeout) fail("no response to " + message);
            if (r.end) break;
        }
    }
}

std::string converse(ViSession vi, std::string_view command) {
    ViUInt32 written = 0;
    check(viWrite(vi, reinterpret_cast<ViConstBuf>(command.data()),
                  static_cast<ViUInt32>(command.size()), &written),
          "viWrite");
    // A command without a question mark has no reply to wait for, so the result is empty.
    if (!isQuery(command)) return {};
    std::string reply;
    for (;;) {
        char chunk[4096];
        ViUInt32 got = 0;
        const ViStatus status = viRead(vi, reinterpret_cast<ViPBuf>(chunk), sizeof chunk, &got);
        check(status, "viRead");
        reply.append(chunk, got);
        // VI_SUCCESS_MAX_CNT means the chunk was filled before the reply ended. A reply of 10,000
        // bytes arrives as 4096, 4096 and 1808, and the last read ends the loop.
        if (status != VI_SUCCESS_MAX_CNT) return reply;
    }
}

}  // namespace rxbench
