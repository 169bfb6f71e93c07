// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The fixed cost of one VISA call: viIn16 of the simulated multimeter beside the simulated
// device's own register access, and viRead of one buffered byte and viScanf("%lg%c") of one
// buffered reading from a scripted device, where the call's own work is a few instructions.
#include <rxvisa/testdevice.h>
#include <sim/device.h>

#include "bench_system.h"
#include "reading_text.h"
#include "work.h"

namespace rxbench {
namespace {

constexpr std::int64_t kCalls = 1000;
constexpr const char* kScriptedDevice = "VXI0::42::INSTR";
constexpr std::uint32_t kStatusWord = 0x24;

class DeviceRegisterReads final : public Work {
  public:
    DeviceRegisterReads() : device_(makeFloorDevice()) {}
    void run() override {
        std::uint16_t value = 0;
        for (std::int64_t i = 0; i < kCalls; ++i) {
            if (!device_->readRegister16(kStatusWord, value)) fail("readRegister16");
            keep(value);
        }
    }

  private:
    std::shared_ptr<sim::Device> device_;
};

class LibraryRegisterReads final : public Work {
  public:
    LibraryRegisterReads() : vi_(driverSession()) {}
    void run() override {
        ViUInt16 value = 0;
        for (std::int64_t i = 0; i < kCalls; ++i) {
            check(viIn16(vi_, VI_A16_SPACE, kStatusWord, &value), "viIn16");
            keep(value);
        }
    }

  private:
    ViSession vi_;
};

// A scripted device with one reply of kCalls + 1 items queued before each run; the first is
// scanned before the run, which fills the session's read buffer with the whole reply (viRead
// itself takes from the device no more than it is asked for, but drains the buffer first), so
// that every call of the run finds its bytes buffered. The last item carries the reply's end.
class BufferedReads : public Work {
  public:
    explicit BufferedReads(std::string reply) : reply_(std::move(reply)) {
        device_ = std::make_shared<rxvisa::TestDevice>();
        check(rxvisa::registerTestDevice(kScriptedDevice, device_), "registerTestDevice");
        ViSession rm = VI_NULL;
        check(viOpenDefaultRM(&rm), "viOpenDefaultRM");
        check(viOpen(rm, kScriptedDevice, VI_NULL, VI_NULL, &vi_), "viOpen (scripted)");
    }
    ~BufferedReads() override {
        viClose(vi_);
        rxvisa::unregisterTestDevice(kScriptedDevice);
    }
    bool needsPrepare() const override { return true; }
    void prepare() override {
        device_->queueReply(reply_);
        scanFirst();
    }
    void run() override {
        for (std::int64_t i = 0; i < kCalls; ++i) readOne();
    }

  protected:
    virtual void scanFirst() = 0;
    virtual void readOne() = 0;
    ViSession vi_ = VI_NULL;

  private:
    std::string reply_;
    std::shared_ptr<rxvisa::TestDevice> device_;
};

class BufferedByteReads final : public BufferedReads {
  public:
    BufferedByteReads() : BufferedReads(std::string(kCalls, 'x') + "\n") {}

  private:
    void scanFirst() override {
        ViChar first = 0;
        check(viScanf(vi_, "%c", &first), "viScanf");
    }
    void readOne() override {
        ViByte byte = 0;
        ViUInt32 got = 0;
        ViStatus s = viRead(vi_, &byte, 1, &got);
        if (s < 0 || got != 1) fail("viRead of a buffered byte");
        keep(byte);
    }
};

std::string readingList(std::int64_t count) {
    std::string text;
    for (std::int64_t i = 0; i < count; ++i) text += (i ? ",+1.23456789E-01" : "+1.23456789E-01");
    return text + "\n";
}

class BufferedReadingScans final : public BufferedReads {
  public:
    BufferedReadingScans() : BufferedReads(readingList(kCalls + 1)) {}

  private:
    void scanFirst() override { readOne(); }
    void readOne() override {
        ViReal64 reading = 0;
        ViChar separator = 0;
        check(viScanf(vi_, "%lg%c", &reading, &separator), "viScanf");
        keep(reading);
    }
};

// std::from_chars over the same text: the conversion that viScanf's call does besides its
// fixed cost.
class ReadingConversions final : public Work {
  public:
    ReadingConversions() : text_(readingList(kCalls)), readings_(kCalls) {}
    void run() override {
        if (parseReadings(text_, readings_.data(), readings_.size()) != readings_.size())
            fail("from_chars");
        keep(readings_.back());
    }

  private:
    std::string text_;
    std::vector<double> readings_;
};

}  // namespace

std::vector<WorkSpec> callWorks() {
    return {
        {"call/device_register/1000", kCalls,
         [] { return std::make_unique<DeviceRegisterReads>(); }},
        {"call/viIn16/1000", kCalls, [] { return std::make_unique<LibraryRegisterReads>(); }},
        {"call/viRead_byte/1000", kCalls, [] { return std::make_unique<BufferedByteReads>(); }},
        {"call/viScanf_reading/1000", kCalls,
         [] { return std::make_unique<BufferedReadingScans>(); }},
        {"call/from_chars/1000", kCalls, [] { return std::make_unique<ReadingConversions>(); }},
    };
}

}  // namespace rxbench
