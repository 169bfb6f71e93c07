// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cstdint>
#include <vector>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

// Drives kprx4160_reg_read against a test device whose registers answer from scripted queues, so a
// test decides how many readings the FIFO holds and what words they consist of. fill() scripts the
// status, high and low words before the read is called; the returned status, the count and the
// stored values are then compared. The shared output buffers start at -99, which exposes an
// element the read should have left alone.
constexpr std::uint32_t kHigh = 0x20;
constexpr std::uint32_t kLow = 0x22;
constexpr std::uint32_t kStatus = 0x24;
constexpr std::uint16_t kEmpty = 0x0001;
constexpr std::uint16_t kNotEmpty = 0x0000;

class FifoRead : public ScriptedInstrument {
  protected:
    // Puts `count` readings of the word pair (high, low) into the FIFO registers.
    void fill(int count, std::uint16_t high = 0x0140, std::uint16_t low = 0x0000) {
        // One not-empty status goes before each reading and an empty one follows the last: a count
        // of 3 scripts 0, 0, 0, 1.
        std::vector<std::uint16_t> status(count, kNotEmpty);
        status.push_back(kEmpty);
        device->queueRegister16(kStatus, status);
        device->queueRegister16(kHigh, std::vector<std::uint16_t>(count, high));
        device->queueRegister16(kLow, std::vector<std::uint16_t>(count, low));
        // The status keeps a fixed value behind its queue, so a further poll still finds the FIFO
        // empty. The data registers get none here, so reading a word too many is an error.
        device->setRegister16(kStatus, kEmpty);
    }

    // One element longer than the default limit, which leaves a guard element when a read stops
    // there.
    std::vector<ViReal64> readings =
        std::vector<ViReal64>(kprx4160_FIFO_DEFAULT_READINGS + 1, -99.0);
    std::vector<ViInt16> flags = std::vector<ViInt16>(kprx4160_FIFO_DEFAULT_READINGS + 1, -99);
    ViInt32 count = -1;
};

TEST_F(FifoRead, StopsAtTheLimitAndSaysWhatIsLeft) {
    const struct {
        const char* name;
        int inFifo;
        ViInt32 maxReadings;
        ViStatus status;
        ViInt32 count;
    } cases[] = {
        {"limit reached with readings left", 5, 3, kprx4160_FIFO_NOT_EMPTY_ERROR, 3},
        {"ran empty before the limit", 2, 3, kprx4160_FEWER_READINGS_ERROR, 2},
        {"exactly the limit", 3, 3, VI_SUCCESS, 3},
        {"no limit takes everything", 100, 0, VI_SUCCESS, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new device, registered before the session is opened on it, so words
        // left in the queues (two readings after the first case) cannot reach the next.
        device = std::make_shared<rxvisa::TestDevice>(device->identity());
        rxvisa::registerTestDevice(kResource, device);
        ViSession session = openSession();
        // The second case checks index 2, where the first stored 0.0; without the refill that
        // would look like an overrun.
        readings.assign(readings.size(), -99.0);
        fill(c.inFifo);
        EXPECT_EQ(kprx4160_reg_read(session, readings.data(), flags.data(), &count, c.maxReadings),
                  c.status);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(readings[c.count], -99.0) << "written past the readings read";
        EXPECT_TRUE(written().empty()) << "the FIFO read uses no messages";
        viClose(session);
    }
}

TEST_F(FifoRead, AnEmptyFifoStoresNothing) {
    device->setRegister16(kStatus, kEmpty);
    EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), flags.data(), &count, 3),
              kprx4160_FIFO_EMPTY_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(readings[0], -99.0);
}

TEST_F(FifoRead, DefaultLimitIsTwentyThousand) {
    fill(kprx4160_FIFO_DEFAULT_READINGS + 1);
    EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), flags.data(), &count, 0),
              kprx4160_FIFO_NOT_EMPTY_ERROR);
    EXPECT_EQ(count, kprx4160_FIFO_DEFAULT_READINGS);
    EXPECT_EQ(readings[kprx4160_FIFO_DEFAULT_READINGS], -99.0);
}

TEST_F(FifoRead, WordsDecodeThroughTheScaleCodeWithTheirFlag) {
    // The high word carries the flags in bits 14 and 13, the scale code in bits 12 to 8 and the
    // top of the count in its low byte. 0x1A40 with 0x000A is code 26 and count 0x40000A; less the
    // bipolar offset 0x400000 that leaves 10, times 3e-9.
    const struct {
        const char* name;
        std::uint16_t high;
        std::uint16_t low;
        ViReal64 value;
        ViInt16 flag;
    } cases[] = {
        {"bipolar code 1 at the offset is zero", 0x0140, 0x0000, 0.0, 0},
        {"one count above the offset", 0x0140, 0x0001, 3e-8, 0},
        {"one count below the offset", 0x013F, 0xFFFF, -3e-8, 0},
        {"bit 13 flags -1", 0x2140, 0x0000, 0.0, -1},
        {"bit 14 flags +1", 0x4140, 0x0000, 0.0, 1},
        {"bits 13 and 14 flag -1", 0x6140, 0x0000, 0.0, -1},
        {"bit 15 is ignored", 0x8140, 0x0000, 0.0, 0},
        {"unipolar code 17", 0x1100, 0x0004, 10.0, 0},
        {"code 0 scales to zero", 0x00FF, 0xFFFF, 0.0, 0},
        {"code 31", 0x1F01, 0x0000, 65536 * 1.5e-7, 0},
        {"code 26 is bipolar", 0x1A40, 0x000A, 10 * 3e-9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(1, c.high, c.low);
        EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), flags.data(), &count, 1), VI_SUCCESS);
        EXPECT_DOUBLE_EQ(readings[0], c.value);
        EXPECT_EQ(flags[0], c.flag);
    }
}

TEST_F(FifoRead, ARegisterErrorEndsTheReadWithTheReadingsCounted) {
    // Two polls report a reading but only one pair of data words is scripted, so the failure falls
    // inside the second reading and the first must stay counted.
    device->queueRegister16(kStatus, {kNotEmpty, kNotEmpty});
    device->queueRegister16(kHigh, {0x0140});
    device->queueRegister16(kLow, {0x0001});
    // The second high word is a bus error: no fixed value behind the queue.
    EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), flags.data(), &count, 5), VI_ERROR_BERR);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(readings[0], 3e-8);
}

TEST_F(FifoRead, MissingOutputsAndANegativeMaximumAreParameterErrors) {
    // The parameter codes number the arguments with the session as 1, so the maximum is 5.
    EXPECT_EQ(kprx4160_reg_read(vi, nullptr, flags.data(), &count, 1), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), nullptr, &count, 1), VI_ERROR_PARAMETER3);
    EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), flags.data(), nullptr, 1),
              VI_ERROR_PARAMETER4);
    count = 7;
    EXPECT_EQ(kprx4160_reg_read(vi, readings.data(), flags.data(), &count, -1),
              VI_ERROR_PARAMETER5);
    EXPECT_EQ(count, 7) << "refused before anything is stored or read";
    EXPECT_TRUE(written().empty());
}

}  // namespace
}  // namespace driver_test
