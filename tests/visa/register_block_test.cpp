// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Block moves (viMoveIn*, viMoveOut*, viMove) and the session's window (viMapAddress, viPeek*,
// viPoke*) on the A16 registers of test devices and of the simulated multimeter.
#include "visa_test_support.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using visa_test::writeText;
using Writes = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

// The registers are filled so that each value names its own offset: 0x24 holds 0x1124. A wrong
// step or a swapped half in a block move therefore shows at once in the data.
class RegisterBlockTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        vi = openTestDevice(dev);
        // Sets the eight words from 0x20 to 0x2E. Nothing is set at 0x30, and BlockMoveErrors
        // relies on the bus error there.
        for (std::uint32_t at = 0x20; at < 0x30; at += 2)
            dev->setRegister16(at, static_cast<std::uint16_t>(0x1100 + at));
    }
    std::shared_ptr<rxvisa::TestDevice> dev;
    ViSession vi = VI_NULL;
};

TEST_F(RegisterBlockTest, BlockMovesStepOrStayOnOneRegister) {
    ViUInt16 words[4] = {};
    ASSERT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x20, 4, words), VI_SUCCESS);
    EXPECT_EQ(std::vector<ViUInt16>(words, words + 4),
              (std::vector<ViUInt16>{0x1120, 0x1122, 0x1124, 0x1126}));
    ViUInt32 longs[2] = {};
    // Each 32-bit element is made of two words and the offset advances by 4: 0x20 and 0x22 give
    // 0x11201122, then 0x24 and 0x26 give 0x11241126.
    ASSERT_EQ(viMoveIn32Ex(vi, VI_A16_SPACE, 0x20, 2, longs), VI_SUCCESS);
    EXPECT_EQ(longs[0], 0x11201122u);
    EXPECT_EQ(longs[1], 0x11241126u);
    ViUInt8 bytes[2] = {};
    // Bytes may start at an odd offset. 0x21 is the low byte of 0x1120, and the next byte, at
    // 0x22, is the high byte of 0x1122.
    ASSERT_EQ(viMoveIn8(vi, VI_A16_SPACE, 0x21, 2, bytes), VI_SUCCESS);
    EXPECT_EQ(bytes[0], 0x20);
    EXPECT_EQ(bytes[1], 0x11);

    // An increment of 0 reads one register again and again, the way a FIFO is drained.
    dev->queueRegister16(0x24, {7, 8, 9});
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_INCREMENT, 0), VI_SUCCESS);
    // Three values are queued but four are read, so the last element is the fixed value of the
    // register.
    ASSERT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x24, 4, words), VI_SUCCESS);
    EXPECT_EQ(std::vector<ViUInt16>(words, words + 4), (std::vector<ViUInt16>{7, 8, 9, 0x1124}));
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_SRC_INCREMENT, 2), VI_ERROR_NSUP_ATTR_STATE);

    ViUInt16 out[3] = {1, 2, 3};
    // The source increment is still 0 here, yet the writes go to 0x10, 0x12 and 0x14: a move out
    // follows only the destination increment. Once that is 0 as well, both values of the next move
    // land on 0x18.
    ASSERT_EQ(viMoveOut16(vi, VI_A16_SPACE, 0x10, 3, out), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_DEST_INCREMENT, 0), VI_SUCCESS);
    ASSERT_EQ(viMoveOut16Ex(vi, VI_A16_SPACE, 0x18, 2, out), VI_SUCCESS);
    EXPECT_EQ(dev->registerWrites(),
              (Writes{{0x10, 1}, {0x12, 2}, {0x14, 3}, {0x18, 1}, {0x18, 2}}));
}

TEST_F(RegisterBlockTest, BlockMoveErrors) {
    // The register block ends at 0x3F. Three words from 0x3C would run to 0x41, and 40 words from
    // 0 need 80 bytes. The array has 40 elements because the stationary move really fills them.
    ViUInt16 words[40] = {};
    // A block running past the register block moves nothing; a stationary one may be long.
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x3C, 3, words), VI_ERROR_INV_LENGTH);
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x00, 40, words), VI_ERROR_INV_LENGTH);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_INCREMENT, 0), VI_SUCCESS);
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x20, 40, words), VI_SUCCESS);
    // The increment has to be 1 again for the next case; at 0 the move would stay on 0x2C and
    // never reach the register that fails.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_INCREMENT, 1), VI_SUCCESS);

    // A bus error part way: the elements before it have been moved.
    words[0] = words[1] = words[2] = 0;
    // 0x2C and 0x2E hold values but 0x30 does not, so the third element fails. Unlike a bad
    // length, which is refused before anything moves, a bus error is met on the way and leaves the
    // first two words in the buffer.
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x2C, 3, words), VI_ERROR_BERR);
    EXPECT_EQ(words[0], 0x112C);
    EXPECT_EQ(words[1], 0x112E);

    // Each of these one-element moves has a single thing wrong with it, so the status tells which
    // check refused it.
    EXPECT_EQ(viMoveIn16(vi, VI_A24_SPACE, 0x20, 1, words), VI_ERROR_INV_SPACE);
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x21, 1, words), VI_ERROR_NSUP_ALIGN_OFFSET);
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x40, 1, words), VI_ERROR_INV_OFFSET);
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x20, 1, nullptr), VI_ERROR_USER_BUF);
    ViUInt64 wide = 0;
    EXPECT_EQ(viMoveIn64(vi, VI_A16_SPACE, 0x20, 1, &wide), VI_ERROR_NSUP_WIDTH);
    ViUInt8 b = 1;
    EXPECT_EQ(viMoveOut8(vi, VI_A16_SPACE, 0x20, 1, &b), VI_ERROR_NSUP_WIDTH);
}

TEST_F(RegisterBlockTest, MoveBetweenLocalMemoryAndRegisters) {
    ViUInt16 local[3] = {};
    // viMove takes a local address as a bus address, so the pointer is turned into an integer
    // first. ViBusAddress must be wide enough to hold a pointer.
    auto at = [](const void* p) {
        return static_cast<ViBusAddress>(reinterpret_cast<std::uintptr_t>(p));
    };
    ASSERT_EQ(
        viMove(vi, VI_A16_SPACE, 0x20, VI_WIDTH_16, VI_LOCAL_SPACE, at(local), VI_WIDTH_16, 3),
        VI_SUCCESS);
    // The last element shows that both sides advanced: the third register, 0x24, went into the
    // third word of local.
    EXPECT_EQ(local[2], 0x1124);
    ViUInt16 source[2] = {0xAAAA, 0x5555};
    ASSERT_EQ(
        viMoveEx(vi, VI_LOCAL_SPACE, at(source), VI_WIDTH_16, VI_A16_SPACE, 0x10, VI_WIDTH_16, 2),
        VI_SUCCESS);
    // Register to register: each word read is written in turn.
    ASSERT_EQ(viMove(vi, VI_A16_SPACE, 0x28, VI_WIDTH_16, VI_A16_SPACE, 0x18, VI_WIDTH_16, 2),
              VI_SUCCESS);
    // Only writes to the device are recorded, so the first move, which reads into local, leaves no
    // entry. The last two entries are the values of 0x28 and 0x2A copied to 0x18 and 0x1A.
    EXPECT_EQ(dev->registerWrites(),
              (Writes{{0x10, 0xAAAA}, {0x12, 0x5555}, {0x18, 0x1128}, {0x1A, 0x112A}}));

    // 3 is no width at all, which gives one status; 16 and 32 bits are both valid but differ
    // between source and destination, which gives another.
    EXPECT_EQ(viMove(vi, VI_A16_SPACE, 0x20, 3, VI_LOCAL_SPACE, at(local), 3, 1),
              VI_ERROR_INV_WIDTH);
    EXPECT_EQ(
        viMove(vi, VI_A16_SPACE, 0x20, VI_WIDTH_16, VI_LOCAL_SPACE, at(local), VI_WIDTH_32, 1),
        VI_ERROR_NSUP_VAR_WIDTH);
    // A local address of 0 is a null pointer and is reported as a bad buffer.
    EXPECT_EQ(viMove(vi, VI_A16_SPACE, 0x20, VI_WIDTH_16, VI_LOCAL_SPACE, 0, VI_WIDTH_16, 1),
              VI_ERROR_USER_BUF);
    EXPECT_EQ(
        viMove(vi, VI_A24_SPACE, 0x20, VI_WIDTH_16, VI_LOCAL_SPACE, at(local), VI_WIDTH_16, 1),
        VI_ERROR_INV_SPACE);
}

TEST_F(RegisterBlockTest, WindowGivesPeekAndPokeItsRegisters) {
    ViUInt16 access = 0;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_WIN_ACCESS, &access), VI_SUCCESS);
    EXPECT_EQ(access, VI_NMAPPED);
    ViUInt16 w = 0;
    // Unmapped, a peek reads all ones and a poke writes nothing.
    viPeek16(vi, reinterpret_cast<ViAddr>(&w), &w);
    EXPECT_EQ(w, 0xFFFF);
    EXPECT_EQ(viUnmapAddress(vi), VI_ERROR_WINDOW_NMAPPED);

    ViAddr address = nullptr;
    // The window covers 0x20 to 0x2F, and the address returned stands for offset 0x20.
    ASSERT_EQ(viMapAddress(vi, VI_A16_SPACE, 0x20, 0x10, VI_FALSE, VI_NULL, &address), VI_SUCCESS);
    ASSERT_NE(address, nullptr);
    ViAddr again = nullptr;
    // A session has one window at a time: the second mapping is refused although its range does
    // not overlap the first.
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0, 2, VI_FALSE, VI_NULL, &again),
              VI_ERROR_WINDOW_MAPPED);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_WIN_ACCESS, &access), VI_SUCCESS);
    // VI_USE_OPERS means that the address is to be used through viPeek and viPoke and must not be
    // dereferenced.
    EXPECT_EQ(access, VI_USE_OPERS);
    ViBusAddress base = 0;
    ViBusSize size = 0;
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_WIN_BASE_ADDR, &base), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_WIN_SIZE, &size), VI_SUCCESS);
    EXPECT_EQ(base, 0x20u);
    EXPECT_EQ(size, 0x10u);

    // A char pointer makes the arithmetic count bytes: p + 4 is register 0x24 and p + 1 is the low
    // byte of 0x20.
    auto* p = static_cast<char*>(address);
    viPeek16(vi, p + 4, &w);
    EXPECT_EQ(w, 0x1124);
    ViUInt32 l = 0;
    viPeek32(vi, p, &l);
    EXPECT_EQ(l, 0x11201122u);
    ViUInt8 b = 0;
    viPeek8(vi, p + 1, &b);
    EXPECT_EQ(b, 0x20);
    // The window has a byte order attribute of its own. Little-endian turns 0x1124 into 0x2411,
    // and the order is set back so that the poke below records 0xCAFE unswapped.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_WIN_BYTE_ORDER, VI_LITTLE_ENDIAN), VI_SUCCESS);
    viPeek16(vi, p + 4, &w);
    EXPECT_EQ(w, 0x2411);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_WIN_BYTE_ORDER, VI_BIG_ENDIAN), VI_SUCCESS);
    viPoke16(vi, p + 8, 0xCAFE);
    // Past the window's end, or by another session: nothing happens.
    viPeek16(vi, p + 0x10, &w);
    EXPECT_EQ(w, 0xFFFF);
    viPoke16(vi, p + 0x10, 0xBAD0);
    ViSession other = open("VXI0::7::INSTR");
    viPoke16(other, p + 8, 0xBAD1);
    // viPoke returns no status, so the device's record is the only evidence that the two other
    // pokes were dropped. The one entry is p + 8, register 0x28.
    EXPECT_EQ(dev->registerWrites(), (Writes{{0x28, 0xCAFE}}));

    ASSERT_EQ(viUnmapAddress(vi), VI_SUCCESS);
    viPeek16(vi, p + 4, &w);
    EXPECT_EQ(w, 0xFFFF);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_WIN_ACCESS, &access), VI_SUCCESS);
    EXPECT_EQ(access, VI_NMAPPED);
}

TEST_F(RegisterBlockTest, MappingErrors) {
    // Starting with a non-null value makes the later null check prove that a failed mapping clears
    // the caller's address.
    ViAddr address = &address;
    EXPECT_EQ(viMapAddress(vi, VI_A24_SPACE, 0, 2, VI_FALSE, VI_NULL, &address),
              VI_ERROR_INV_SPACE);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0x40, 2, VI_FALSE, VI_NULL, &address),
              VI_ERROR_INV_OFFSET);
    // 0x30 is a valid start, but 0x20 bytes from there reach 0x4F, past the end of the block. A
    // size of 0 is refused with the same status.
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0x30, 0x20, VI_FALSE, VI_NULL, &address),
              VI_ERROR_INV_SIZE);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0, 0, VI_FALSE, VI_NULL, &address), VI_ERROR_INV_SIZE);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0, 2, VI_TRUE, VI_NULL, &address),
              VI_ERROR_INV_ACC_MODE);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0, 2, VI_FALSE, VI_NULL, nullptr), VI_ERROR_USER_BUF);

    addDevice("GPIB0::9::INSTR");
    ViSession gpib = open("GPIB0::9::INSTR");
    EXPECT_EQ(viMapAddress(gpib, VI_A16_SPACE, 0, 2, VI_FALSE, VI_NULL, &address),
              VI_ERROR_NSUP_OPER);
    ViUInt16 w = 0;
    EXPECT_EQ(viMoveIn16(gpib, VI_A16_SPACE, 0, 1, &w), VI_ERROR_NSUP_OPER);
    // Address 1 is no usable local buffer, so the refusal has to come before any memory is
    // touched.
    EXPECT_EQ(viMove(gpib, VI_LOCAL_SPACE, 1, 2, VI_LOCAL_SPACE, 1, 2, 1), VI_ERROR_NSUP_OPER);

    // Another session's exclusive lock keeps the window closed.
    ViSession other = open("VXI0::7::INSTR");
    // The lock belongs to the resource, which vi has open as well, so it keeps vi from block moves
    // as much as from mapping.
    ASSERT_EQ(viLock(other, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(viMapAddress(vi, VI_A16_SPACE, 0, 2, VI_FALSE, VI_NULL, &address),
              VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x20, 1, &w), VI_ERROR_RSRC_LOCKED);
}

// The multimeter's reading FIFO: word 0x20 holds the high part of a reading, word 0x22 the low
// part and takes the reading out. A 32-bit move that stays on 0x20 reads one reading an element.
using FifoTest = visa_test::VisaTest;

TEST_F(FifoTest, BlockEqualsTheReadingsReadOneByOne) {
    // Reading the FIFO takes the readings out, so one instrument cannot be read both ways. Two
    // simulated ones with the same seed and noise produce the same readings, one for each method.
    useSystem(
        "VXI0::24::INSTR rx4160 slot=2 seed=11 noise=200 time_scale=1000\n"
        "VXI0::32::INSTR rx4160 slot=3 seed=11 noise=200 time_scale=1000\n");
    constexpr int kReadings = 25;
    // The query returns when *OPC? answers, after the measurement is complete, so the FIFO is
    // filled before either method starts. The long time-out has to be set first because that wait
    // covers all the readings. "%15t" leaves room in reply for the closing zero.
    auto measure = [&](ViSession s) {
        char reply[16] = "";
        ASSERT_EQ(viSetAttribute(s, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        ASSERT_EQ(viQueryf(s, "CONF:VOLT:DC 10;:TRAC:FEED REG;:SAMP:COUN %d;:INIT;*OPC?\n", "%15t",
                           kReadings, reply),
                  VI_SUCCESS);
    };
    ViSession block = open("VXI0::24::INSTR");
    ViSession single = open("VXI0::32::INSTR");
    measure(block);
    measure(single);

    std::vector<ViUInt32> inOneCall(kReadings);
    ASSERT_EQ(viSetAttribute(block, VI_ATTR_SRC_INCREMENT, 0), VI_SUCCESS);
    // With the increment at 0, each element reads 0x20 and then 0x22, which moves the FIFO on by
    // one reading. An advancing move of 25 elements would need 100 bytes and run past the register
    // block.
    ASSERT_EQ(viMoveIn32(block, VI_A16_SPACE, 0x20, kReadings, inOneCall.data()), VI_SUCCESS);
    std::vector<ViUInt32> oneByOne;
    for (int i = 0; i < kReadings; ++i) {
        ViUInt16 high = 0, low = 0;
        // The high word must be read first: reading 0x22 removes the reading, so the reverse order
        // would join a low part to the high part of the next one.
        ASSERT_EQ(viIn16(single, VI_A16_SPACE, 0x20, &high), VI_SUCCESS);
        ASSERT_EQ(viIn16(single, VI_A16_SPACE, 0x22, &low), VI_SUCCESS);
        // The cast comes before the shift so that the shift is done in unsigned 32-bit arithmetic.
        // High 0x1234 and low 0x5678 give 0x12345678.
        oneByOne.push_back((ViUInt32(high) << 16) | low);
    }
    EXPECT_EQ(inOneCall, oneByOne);
    EXPECT_NE(inOneCall.front(), inOneCall.back());  // the noise makes each reading its own
    ViUInt16 status = 0;
    // Bit 0 of this register is set when the FIFO is empty, which shows that the block move took
    // out every reading.
    ASSERT_EQ(viIn16(block, VI_A16_SPACE, 0x24, &status), VI_SUCCESS);
    EXPECT_EQ(status & 1, 1);  // emptied
}

}  // namespace
