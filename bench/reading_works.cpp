// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Reading lists: kprx4160_fetc_Q of a completed measurement, from the simulated multimeter and
// from a scripted device that answers with the same text, beside the simulator's handling of
// "FETC?" and beside std::from_chars over the text alone.
#include <kprx4160.h>
#include <rxvisa/testdevice.h>

#include <map>

#include "floor_work.h"
#include "reading_text.h"

namespace rxbench {
namespace {

constexpr const char* kScriptedDmm = "VXI0::40::INSTR";
constexpr std::int64_t kSizes[] = {100, 1000, 5000, 20000};

// A completed measurement of `count` readings at the shortest integration time.
SessionStep measurement(std::int64_t count) {
    return [count](ViSession vi) {
        converse(vi, "VOLT:NPLC 0.03\n");
        converse(vi, "SAMP:COUN " + std::to_string(count) + "\n");
        converse(vi, "INIT\n");
        converse(vi, "*OPC?\n");
    };
}

void fetch(ViSession vi, std::vector<ViReal64>& readings) {
    ViInt32 count = 0;
    check(kprx4160_fetc_Q(vi, readings.data(), &count), "kprx4160_fetc_Q");
    if (count != static_cast<ViInt32>(readings.size()))
        fail("kprx4160_fetc_Q stored " + std::to_string(count));
}

// The reply to "FETC?" for a measurement of `count` readings, line feed included.
const std::string& readingText(std::int64_t count) {
    static std::map<std::int64_t, std::string> texts;
    std::string& text = texts[count];
    if (text.empty()) {
        const ViSession vi = driverSession();
        check(kprx4160_reset(vi), "kprx4160_reset");
        measurement(count)(vi);
        text = converse(vi, "FETC?\n");
    }
    return text;
}

class SimulatedFetch final : public Work {
  public:
    explicit SimulatedFetch(std::int64_t count)
        : vi_(driverSession()), readings_(static_cast<std::size_t>(count)) {
        check(kprx4160_reset(vi_), "kprx4160_reset");
        measurement(count)(vi_);
    }
    void run() override { fetch(vi_, readings_); }

  private:
    ViSession vi_;
    std::vector<ViReal64> readings_;
};

// The driver and VISA alone: the device answers at once with the text it was given.
class ScriptedFetch final : public Work {
  public:
    explicit ScriptedFetch(std::int64_t count) : readings_(static_cast<std::size_t>(count)) {
        auto device = std::make_shared<rxvisa::TestDevice>();
        device->setReplyFunction(
            [text = readingText(count)](const std::string& message) -> std::optional<std::string> {
                if (message == "FETC?\n") return text;
                if (message == "*ESR?") return "+0\n";
                return std::nullopt;
            });
        check(rxvisa::registerTestDevice(kScriptedDmm, device), "registerTestDevice");
        check(kprx4160_init(kScriptedDmm, VI_FALSE, VI_FALSE, &vi_), "kprx4160_init (scripted)");
    }
    ~ScriptedFetch() override {
        kprx4160_close(vi_);
        rxvisa::unregisterTestDevice(kScriptedDmm);
    }
    void run() override { fetch(vi_, readings_); }

  private:
    ViSession vi_ = VI_NULL;
    std::vector<ViReal64> readings_;
};

class FromCharsParse final : public Work {
  public:
    explicit FromCharsParse(std::int64_t count)
        : text_(readingText(count)), readings_(static_cast<std::size_t>(count)) {}
    void run() override {
        const std::size_t n = parseReadings(text_, readings_.data(), readings_.size());
        if (n != readings_.size()) fail("from_chars converted " + std::to_string(n));
        keep(readings_[n - 1]);
    }

  private:
    const std::string& text_;
    std::vector<ViReal64> readings_;
};

}  // namespace

std::vector<WorkSpec> readingWorks() {
    std::vector<WorkSpec> works;
    for (const std::int64_t count : kSizes) {
        const std::string suffix = "/" + std::to_string(count);
        const auto discard = [count](ViSession vi) {
            std::vector<ViReal64> readings(static_cast<std::size_t>(count));
            fetch(vi, readings);
        };
        works.push_back({"driver/fetc_Q" + suffix, count,
                         [count] { return std::make_unique<SimulatedFetch>(count); }});
        works.push_back(floorOf("sim/fetc_Q" + suffix, count, measurement(count), discard));
        works.push_back({"scripted/fetc_Q" + suffix, count,
                         [count] { return std::make_unique<ScriptedFetch>(count); }});
        works.push_back({"from_chars" + suffix, count,
                         [count] { return std::make_unique<FromCharsParse>(count); }});
    }
    return works;
}

}  // namespace rxbench
