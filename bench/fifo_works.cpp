// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The reading FIFO: kprx4160_reg_read of 20,000 readings, beside the bare loop of register
// reads that any reader of the FIFO must make, and beside the bare decode of the same words.
#include <kprx4160.h>
#include <rxvisa/testdevice.h>

#include <cstring>

#include "bench_system.h"
#include "work.h"

namespace rxbench {
namespace {

constexpr std::int64_t kReadings = 20000;
constexpr ViBusAddress kHighWord = 0x20;
constexpr ViBusAddress kLowWord = 0x22;
constexpr ViBusAddress kStatusWord = 0x24;

struct FifoWords {
    std::vector<ViUInt16> high;
    std::vector<ViUInt16> low;
};

// The FIFO fed with every reading, emptied and refilled by each measurement of kReadings.
void feedFifo(ViSession vi) {
    check(kprx4160_reset(vi), "kprx4160_reset");
    converse(vi, "TRAC:FEED REG\n");
    converse(vi, "VOLT:NPLC 0.03\n");
    converse(vi, "SAMP:COUN " + std::to_string(kReadings) + "\n");
}

void refillFifo(ViSession vi) {
    converse(vi, "INIT\n");
    converse(vi, "*OPC?\n");
}

void readFifo(ViSession vi, std::vector<ViReal64>& readings, std::vector<ViInt16>& flags) {
    ViInt32 count = 0;
    check(kprx4160_reg_read(vi, readings.data(), flags.data(), &count, 0), "kprx4160_reg_read");
    if (count != kReadings) fail("kprx4160_reg_read read " + std::to_string(count));
}

// The register reads without the driver: the status word before each reading, then its two words.
void readWords(ViSession vi, FifoWords& words) {
    std::size_t n = 0;
    ViUInt16 status = 0;
    check(viIn16(vi, VI_A16_SPACE, kStatusWord, &status), "viIn16");
    while (!(status & 1) && n < words.high.size()) {
        check(viIn16(vi, VI_A16_SPACE, kHighWord, &words.high[n]), "viIn16");
        check(viIn16(vi, VI_A16_SPACE, kLowWord, &words.low[n]), "viIn16");
        ++n;
        check(viIn16(vi, VI_A16_SPACE, kStatusWord, &status), "viIn16");
    }
    if (n != words.high.size()) fail("the FIFO held " + std::to_string(n) + " readings");
}

// The instrument's scale codes: the offset that makes the 24-bit raw reading signed, and the
// weight of one count. The reference the driver's decode is checked against below.
struct Scale {
    double offset;
    double factor;
};
constexpr double kBipolar = 4194304.0;
constexpr Scale kScales[32] = {
    {0, 0.0},           {kBipolar, 3e-8}, {kBipolar, 3e-7}, {kBipolar, 3e-6}, {kBipolar, 3e-5},
    {kBipolar, 7.5e-5}, {0, 1.5e-8},      {0, 1.5e-7},      {0, 1.5e-6},      {0, 1.5e-5},
    {0, 3.7e-5},        {0, 2.5e-6},      {0, 2.5e-5},      {0, 2.5e-4},      {0, 2.5e-3},
    {0, 0.025},         {0, 0.25},        {0, 2.5},         {0, 2.5e-6},      {0, 2.5e-5},
    {0, 2.5e-4},        {0, 2.5e-3},      {0, 0.025},       {0, 0.25},        {0, 2.5},
    {0, 2.5e-4},        {kBipolar, 3e-9}, {kBipolar, 3e-8}, {kBipolar, 3e-7}, {0, 1.5e-9},
    {0, 1.5e-8},        {0, 1.5e-7},
};

void decode(const FifoWords& words, std::vector<ViReal64>& readings, std::vector<ViInt16>& flags) {
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const ViUInt16 high = words.high[i];
        const unsigned raw = (static_cast<unsigned>(high & 0xFF) << 16) | words.low[i];
        const Scale& scale = kScales[(high >> 8) & 0x1F];
        readings[i] = (static_cast<double>(raw) - scale.offset) * scale.factor;
        flags[i] = (high & (1u << 13)) ? -1 : (high & (1u << 14)) ? 1 : 0;
    }
}

class FifoWork : public Work {
  public:
    FifoWork() : vi_(driverSession()), readings_(kReadings), flags_(kReadings) {
        words_.high.resize(kReadings);
        words_.low.resize(kReadings);
        feedFifo(vi_);
    }
    bool needsPrepare() const override { return true; }
    void prepare() override { refillFifo(vi_); }

  protected:
    ViSession vi_;
    FifoWords words_;
    std::vector<ViReal64> readings_;
    std::vector<ViInt16> flags_;
};

class DriverFifoRead final : public FifoWork {
  public:
    void run() override { readFifo(vi_, readings_, flags_); }
};

class BareRegisterReads final : public FifoWork {
  public:
    void run() override { readWords(vi_, words_); }
};

// Decodes words read from the instrument once. Before that it proves that its decode gives what
// the driver gives for the same words, served to the driver by a scripted device.
class BareDecode final : public FifoWork {
  public:
    BareDecode() {
        refillFifo(vi_);
        readWords(vi_, words_);
        decode(words_, readings_, flags_);
        std::vector<ViReal64> driverReadings(kReadings);
        std::vector<ViInt16> driverFlags(kReadings);
        readScripted(words_, driverReadings, driverFlags);
        if (std::memcmp(driverReadings.data(), readings_.data(),
                        readings_.size() * sizeof(ViReal64)) != 0 ||
            driverFlags != flags_)
            fail("the reference decode and the driver's differ");
    }
    bool needsPrepare() const override { return false; }
    void run() override {
        decode(words_, readings_, flags_);
        keep(readings_.back());
    }

  private:
    static void readScripted(const FifoWords& words, std::vector<ViReal64>& readings,
                             std::vector<ViInt16>& flags) {
        constexpr const char* kScriptedDmm = "VXI0::41::INSTR";
        auto device = std::make_shared<rxvisa::TestDevice>();
        std::vector<ViUInt16> statuses(words.high.size(), 0);
        statuses.push_back(1);
        device->queueRegister16(kStatusWord, statuses);
        device->queueRegister16(kHighWord, words.high);
        device->queueRegister16(kLowWord, words.low);
        check(rxvisa::registerTestDevice(kScriptedDmm, device), "registerTestDevice");
        ViSession vi = VI_NULL;
        check(kprx4160_init(kScriptedDmm, VI_FALSE, VI_FALSE, &vi), "kprx4160_init (scripted)");
        readFifo(vi, readings, flags);
        kprx4160_close(vi);
        rxvisa::unregisterTestDevice(kScriptedDmm);
    }
};

}  // namespace

std::vector<WorkSpec> fifoWorks() {
    return {
        {"driver/reg_read/20000", kReadings, [] { return std::make_unique<DriverFifoRead>(); }},
        {"visa/viIn16_loop/20000", kReadings, [] { return std::make_unique<BareRegisterReads>(); }},
        {"decode/20000", kReadings, [] { return std::make_unique<BareDecode>(); }},
    };
}

}  // namespace rxbench
