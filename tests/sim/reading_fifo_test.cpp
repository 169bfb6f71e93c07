// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "device_helpers.h"

namespace {

using namespace std::chrono_literals;
using simtest::query;
using simtest::send;

// The register reader's view of the FIFO: the scale-code table as the driver decodes it.
struct Code {
    // The raw count that stands for zero.
    double offset;
    // The value of one raw count, in the unit of the function measured.
    double scale;
};
// 2^22, the zero point of the bipolar codes. With code 1, raw 4194304 reads 0 and raw 4194305
// reads 3e-8.
constexpr double kB = 4194304;
// The position in the table is the code itself, so entries must not be reordered. There are 32
// because the code is a five-bit field.
constexpr Code kScaleCodes[32] = {
    {0, 0.0},    {kB, 3e-8},  {kB, 3e-7},  {kB, 3e-6},  {kB, 3e-5},  {kB, 7.5e-5}, {0, 1.5e-8},
    {0, 1.5e-7}, {0, 1.5e-6}, {0, 1.5e-5}, {0, 3.7e-5}, {0, 2.5e-6}, {0, 2.5e-5},  {0, 2.5e-4},
    {0, 2.5e-3}, {0, 0.025},  {0, 0.25},   {0, 2.5},    {0, 2.5e-6}, {0, 2.5e-5},  {0, 2.5e-4},
    {0, 2.5e-3}, {0, 0.025},  {0, 0.25},   {0, 2.5},    {0, 2.5e-4}, {kB, 3e-9},   {kB, 3e-8},
    {kB, 3e-7},  {0, 1.5e-9}, {0, 1.5e-8}, {0, 1.5e-7},
};

// One FIFO entry after decoding; flag is -1 for a negative overload, 1 for a positive one and 0
// for a normal reading.
struct Decoded {
    double value;
    int flag;
};

// Reads entries until bit 0 of the status register at 0x24 says that the FIFO is empty. Each entry
// takes two reads, the high word at 0x20 and then the low word at 0x22.
std::vector<Decoded> drainFifo(sim::Device& device) {
    std::vector<Decoded> out;
    std::uint16_t status = 0;
    while (device.readRegister16(0x24, status) && (status & 1) == 0) {
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        EXPECT_TRUE(device.readRegister16(0x20, high));
        EXPECT_TRUE(device.readRegister16(0x22, low));
        // The high word holds raw bits 16 to 23 in its low byte, the scale code in bits 8 to 12
        // and the overload flags in bits 13 and 14. For 0x0140 and 0x0000 the raw count is
        // 0x400000 = 4194304 and the code is 1, which decodes to 0.
        const double raw = static_cast<double>(((high & 0xFF) << 16) | low);
        const Code& code = kScaleCodes[(high >> 8) & 0x1F];
        const int flag = (high & 0x2000) ? -1 : (high & 0x4000) ? 1 : 0;
        out.push_back({(raw - code.offset) * code.scale, flag});
    }
    return out;
}

std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::stod(item));
    return out;
}

TEST(ReadingFifo, RegisterReadingsDecodeToTheFetchedReadingsOnEveryFunctionAndRange) {
    const struct {
        const char* name;
        const char* configure;
        const char* input;
        const char* value;
    } cases[] = {
        {"DC volts 0.1 V", "CONF:VOLT 0.1,MIN", "volt_dc", "-0.0734567"},
        {"DC volts 10 V", "CONF:VOLT 10", "volt_dc", "5.4321"},
        {"DC volts 300 V", "CONF:VOLT 300", "volt_dc", "-250.5"},
        {"AC volts 1 V", "CONF:VOLT:AC 1", "volt_ac", "0.707"},
        {"AC volts 300 V", "CONF:VOLT:AC 300", "volt_ac", "299"},
        {"DC current 10 mA", "CONF:CURR 0.01,MIN", "curr_dc", "-0.00912"},
        {"AC current 1 A", "CONF:CURR:AC 1", "curr_ac", "0.25"},
        {"resistance 20 ohm", "CONF:RES 20", "res", "12.3456"},
        {"resistance 20 Mohm", "CONF:RES 2e7", "res", "1.5e7"},
        {"four-wire 200 ohm", "CONF:FRES 200", "fres", "150.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dmm = simtest::makeMultimeter({{c.input, c.value}, {"noise", "50"}});
        auto controls = sim::rx4160Controls(dmm);
        // The register feed is chosen before INIT, because only readings taken while it is on
        // reach the FIFO.
        send(*dmm, std::string(c.configure) + ";:SAMP:COUN 5;:TRAC:FEED REG;:INIT");
        controls->advanceClock(30s);
        // The same acquisition is read by both routes. FETC? leaves the FIFO as it is, so the
        // counts must agree.
        const std::vector<double> fetched = numbers(query(*dmm, "FETC?"));
        const std::vector<Decoded> registers = drainFifo(*dmm);
        ASSERT_EQ(registers.size(), fetched.size());
        for (std::size_t i = 0; i < fetched.size(); ++i) {
            // At 5.4321 V this allows about 5.4e-9 V, enough for rounding in the printed digits
            // and in the arithmetic. The fixed 1e-15 keeps the limit above zero for a reading of
            // 0.
            EXPECT_NEAR(registers[i].value, fetched[i], 1e-9 * std::fabs(fetched[i]) + 1e-15);
            EXPECT_EQ(registers[i].flag, 0);
            // A looser check, 0.1 percent, that both routes show the input and not just the same
            // wrong number.
            EXPECT_NEAR(fetched[i], std::stod(c.value), std::fabs(std::stod(c.value)) * 1e-3);
        }
    }
}

TEST(ReadingFifo, OverloadReadingsCarryTheFlagOfTheirSign) {
    // Both inputs are five times the 1 V range set below and differ only in sign.
    auto dmm = simtest::makeMultimeter({{"volt_dc", "5"}, {"volt_dc_b", "-5"}});
    auto controls = sim::rx4160Controls(dmm);
    send(*dmm, "CONF:VOLT 1;:TRAC:FEED REG;:INIT");
    controls->advanceClock(1s);
    send(*dmm, "INP:SOUR B;:INIT");
    controls->advanceClock(1s);
    send(*dmm, "TRAC:FEED?");
    EXPECT_EQ(simtest::readResponse(*dmm), "REG");
    // Each INIT empties the FIFO: only the reading of channel B is left.
    const std::vector<Decoded> registers = drainFifo(*dmm);
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].flag, -1);
    send(*dmm, "INP:SOUR A;:INIT");
    controls->advanceClock(1s);
    const std::vector<Decoded> positive = drainFifo(*dmm);
    ASSERT_EQ(positive.size(), 1u);
    EXPECT_EQ(positive[0].flag, 1);
}

TEST(ReadingFifo, FifoIsEmptyWithoutTheRegisterFeed) {
    auto dmm = simtest::makeMultimeter();
    auto controls = sim::rx4160Controls(dmm);
    std::uint16_t word = 0;
    ASSERT_TRUE(dmm->readRegister16(0x24, word));
    EXPECT_EQ(word & 1, 1);
    // Reading an empty FIFO succeeds and gives 0, so a reader must look at the status bit to tell
    // this from data.
    ASSERT_TRUE(dmm->readRegister16(0x20, word));
    EXPECT_EQ(word, 0);
    send(*dmm, "SAMP:COUN 3;:INIT");
    controls->advanceClock(1s);
    EXPECT_TRUE(drainFifo(*dmm).empty());
    // Switching the feed empties it too.
    send(*dmm, "TRAC:FEED REG;:INIT");
    controls->advanceClock(1s);
    send(*dmm, "TRAC:FEED OFF");
    EXPECT_TRUE(drainFifo(*dmm).empty());
}

// Checks the words themselves, since a raw 0 is not 0 V here: with code 1 it would decode to
// -4194304 * 3e-8, about -0.126 V.
TEST(ReadingFifo, ZeroOnABipolarCodeIsTheMiddleOfTheRawRange) {
    auto dmm = simtest::makeMultimeter({{"volt_dc", "0"}});
    auto controls = sim::rx4160Controls(dmm);
    send(*dmm, "CONF:VOLT 0.1;:TRAC:FEED REG;:INIT");
    controls->advanceClock(1s);
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    ASSERT_TRUE(dmm->readRegister16(0x20, high));
    ASSERT_TRUE(dmm->readRegister16(0x22, low));
    EXPECT_EQ(high, 0x0140);  // code 1, raw 2^22
    EXPECT_EQ(low, 0x0000);
}

}  // namespace
