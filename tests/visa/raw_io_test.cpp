// Copyright the RX4160A project contributors; licensed under the MIT licence.
// viWrite and viRead with END, the termination character and the count; time-outs; the faults
// a test device injects; serial poll, device clear, trigger and register access.
#include "visa_test_support.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using Messages = std::vector<std::string>;
using rxvisa::TestOperation;
using visa_test::readAll;
using visa_test::writeText;

// Each test begins with one session, vi, open on a scripted device, dev. The test queues replies
// or faults on dev, drives the session with VISA calls, and then checks both the status it got and
// what dev recorded.
class RawIoTest : public visa_test::VisaTest {
  protected:
    // The base SetUp runs first because openTestDevice belongs to the base fixture. The helper
    // fills dev as well as returning the session, so the two members always belong together.
    void SetUp() override {
        VisaTest::SetUp();
        vi = openTestDevice(dev);
    }
    // Returns just the bytes viRead reported, so "" beside an error status means that nothing
    // arrived. The count must be at most 256, the size of buf. got starts at 0 so that a failing
    // call which leaves it alone still yields an empty string.
    std::string read(ViUInt32 count, ViStatus& status) {
        char buf[256];
        ViUInt32 got = 0;
        status = viRead(vi, reinterpret_cast<ViPBuf>(buf), count, &got);
        return std::string(buf, got);
    }
    std::shared_ptr<rxvisa::TestDevice> dev;
    ViSession vi = VI_NULL;
};

// When two ends fall on the same byte, the status tells which one ranks higher: END comes before
// both the count and the termination character. VI_SUCCESS_TERM_CHAR is expected only where the
// matching byte carries no END or END is suppressed.
TEST_F(RawIoTest, ReadEndsAtEndTermCharOrCount) {
    struct Case {
        const char* what;
        bool termCharEnabled;
        bool suppressEnd;
        ViUInt32 count;
        const char* reply;
        const char* expected;
        ViStatus status;
    };
    // No case sets VI_ATTR_TERMCHAR, so the table relies on newline being the session's
    // termination character already. In "ab\ncd\n" the first newline ends the read after 3 bytes,
    // well short of the 100 asked for.
    const Case cases[] = {
        {"END ends the read", false, false, 100, "abc\n", "abc\n", VI_SUCCESS},
        {"count reached first", false, false, 2, "abc\n", "ab", VI_SUCCESS_MAX_CNT},
        {"count and END on the same byte: END wins", false, false, 4, "abc\n", "abc\n", VI_SUCCESS},
        {"termchar before END", true, false, 100, "ab\ncd\n", "ab\n", VI_SUCCESS_TERM_CHAR},
        {"termchar on the END byte: END wins", true, false, 100, "ab\n", "ab\n", VI_SUCCESS},
        {"END suppressed, termchar ends", true, true, 100, "ab\n", "ab\n", VI_SUCCESS_TERM_CHAR},
    };
    // All cases share one session. Without the clear, the "c\n" left by the read of 2 bytes would
    // be the start of the next case's data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both attributes are set in every round, also to false, because they persist in the
        // session from one case to the next.
        viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, c.termCharEnabled);
        viSetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, c.suppressEnd);
        viClear(vi);  // drops what the last case left in the session and the device
        dev->queueReply(c.reply);
        ViStatus s;
        EXPECT_EQ(read(c.count, s), c.expected);
        EXPECT_EQ(s, c.status);
    }
}

// The 11 bytes come out as 4, 4 and 3. The third read also asks for 4, but END on the newline
// stops it early, so its status changes from VI_SUCCESS_MAX_CNT to VI_SUCCESS.
TEST_F(RawIoTest, ReadsContinueWhereTheLastStopped) {
    dev->queueReply("0123456789\n");
    ViStatus s;
    EXPECT_EQ(read(4, s), "0123");
    EXPECT_EQ(s, VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(read(4, s), "4567");
    EXPECT_EQ(s, VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(read(4, s), "89\n");
    EXPECT_EQ(s, VI_SUCCESS);
    // A read never takes more from the device than it was asked for.
    dev->queueReply("ABCDEF\n");
    EXPECT_EQ(read(3, s), "ABC");
    // The unread "DEF\n" is still held by the device, and a reply taken only in part still counts
    // as one pending reply.
    EXPECT_EQ(dev->pendingReplies(), 1u);
}

// The first read runs with the time-out the session already has; the later ones set their own,
// first none at all and then 20 ms.
TEST_F(RawIoTest, TimeOutsBoundEveryWait) {
    ViStatus s;
    EXPECT_EQ(read(10, s), "");
    EXPECT_EQ(s, VI_ERROR_TMO);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, VI_TMO_IMMEDIATE), VI_SUCCESS);
    EXPECT_EQ(read(10, s), "");
    EXPECT_EQ(s, VI_ERROR_TMO);
    // Data that is ready is returned at once, even with no time to wait.
    dev->queueReply("ok\n");
    EXPECT_EQ(read(10, s), "ok\n");
    EXPECT_EQ(s, VI_SUCCESS);
    // A message without END: what came is delivered with the time-out.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 20), VI_SUCCESS);
    // The false argument withholds END. The read has 4 of its 10 bytes and goes on waiting until
    // the 20 ms are over, so data and an error status arrive together. A caller has to look at the
    // count even after VI_ERROR_TMO.
    dev->queueReply("half", false);
    EXPECT_EQ(read(10, s), "half");
    EXPECT_EQ(s, VI_ERROR_TMO);
}

// The injected time-out uses up the second read but not the second reply: "two\n" stays queued and
// the third read delivers it.
TEST_F(RawIoTest, TimeOutAtTheKthRead) {
    dev->queueReply("one\n");
    dev->queueReply("two\n");
    dev->timeoutAtRead(2);
    ViStatus s;
    EXPECT_EQ(read(10, s), "one\n");
    EXPECT_EQ(s, VI_SUCCESS);
    EXPECT_EQ(read(10, s), "");
    EXPECT_EQ(s, VI_ERROR_TMO);
    EXPECT_EQ(read(10, s), "two\n");
    EXPECT_EQ(s, VI_SUCCESS);
}

TEST_F(RawIoTest, AWaitingReadBlocksNothingElse) {
    // The read waits for a reply that only comes after the main thread has used the session's
    // attributes and another session: if either waited for the read, the read would time out.
    // (An I/O operation on the same session, a serial poll among them, waits for the read: every
    // operation on a session is atomic.)
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
    std::shared_ptr<rxvisa::TestDevice> otherDevice;
    ViSession other = openTestDevice(otherDevice, "VXI0::8::INSTR");
    // Starting from an error value means that VI_SUCCESS at the end can only have been stored by
    // the reader thread.
    ViStatus status = VI_ERROR_SYSTEM_ERROR;
    std::string got;
    // The thread writes got and status without a lock. The main thread must not look at them
    // before join, which orders those writes before its own reads.
    std::thread reader([&] { got = readAll(vi, &status); });
    ViUInt32 timeout = 0;
    // The reader may not be waiting yet when these calls run; the expected results are the same
    // either way.
    EXPECT_EQ(viGetAttribute(vi, VI_ATTR_TMO_VALUE, &timeout), VI_SUCCESS);
    EXPECT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR, '\r'), VI_SUCCESS);
    EXPECT_EQ(writeText(other, "*CLS\n"), VI_SUCCESS);
    ViUInt16 stb = 0;
    EXPECT_EQ(viReadSTB(other, &stb), VI_SUCCESS);
    dev->queueReply("late\n");
    reader.join();
    EXPECT_EQ(status, VI_SUCCESS);
    EXPECT_EQ(got, "late\n");
}

TEST_F(RawIoTest, WritesAreRecordedExactlyAsMessages) {
    // The length of 5 is needed because of the embedded zero: built from the literal alone, the
    // string would stop after "A".
    const std::string binary("A\0\x01\xFF\n", 5);
    ViUInt32 n = 0;
    ASSERT_EQ(writeText(vi, "*RST\n", &n), VI_SUCCESS);
    EXPECT_EQ(n, 5u);
    // This text has no newline and still becomes a message of its own, since END closes a message
    // and not the last character.
    ASSERT_EQ(writeText(vi, "*ESR?"), VI_SUCCESS);
    ASSERT_EQ(writeText(vi, binary), VI_SUCCESS);
    // Without END, writes run together into one message.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(writeText(vi, "VOLT:"), VI_SUCCESS);
    EXPECT_EQ(dev->partialMessage(), "VOLT:");
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
    ASSERT_EQ(writeText(vi, "RANG 10\n"), VI_SUCCESS);
    // Five writes give four messages, as "VOLT:" was held back as a partial message until "RANG
    // 10\n" arrived with END.
    EXPECT_EQ(dev->messages(), (Messages{"*RST\n", "*ESR?", binary, "VOLT:RANG 10\n"}));
}

TEST_F(RawIoTest, InjectedFaultsComeBackAsTheirStatus) {
    // 99 is neither of the counts expected below, so the 3 and the 0 must both have been stored by
    // the calls.
    ViUInt32 n = 99;
    // A short write is still VI_SUCCESS; only the count, 3 of 6 bytes, reveals it. The message
    // also stays open, which is why "*ID" appears as a partial message.
    dev->shortNextWrite(3);
    EXPECT_EQ(writeText(vi, "*IDN?\n", &n), VI_SUCCESS);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(dev->partialMessage(), "*ID");
    dev->clearMessages();

    dev->failNext(TestOperation::Write, VI_ERROR_IO);
    EXPECT_EQ(writeText(vi, "*CLS", &n), VI_ERROR_IO);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(dev->messages().empty());

    // The injected error leaves the reply in the queue and applies to one read only, so the second
    // read gets "kept\n" without anything new being queued.
    dev->queueReply("kept\n");
    dev->failNext(TestOperation::Read, VI_ERROR_RAW_RD_PROT_VIOL);
    ViStatus s;
    EXPECT_EQ(read(10, s), "");
    EXPECT_EQ(s, VI_ERROR_RAW_RD_PROT_VIOL);
    EXPECT_EQ(read(10, s), "kept\n");

    ViUInt16 stb = 0;
    dev->failNext(TestOperation::ReadStatusByte, VI_ERROR_TMO);
    EXPECT_EQ(viReadSTB(vi, &stb), VI_ERROR_TMO);
    dev->failNext(TestOperation::Clear, VI_ERROR_BERR);
    EXPECT_EQ(viClear(vi), VI_ERROR_BERR);
    dev->failNext(TestOperation::Trigger, VI_ERROR_IO);
    EXPECT_EQ(viAssertTrigger(vi, VI_TRIG_PROT_DEFAULT), VI_ERROR_IO);

    // This comes last because a disconnection, unlike failNext, outlasts a single call: the write,
    // the read and the poll after it all report the lost connection.
    dev->disconnect();
    EXPECT_EQ(writeText(vi, "*CLS"), VI_ERROR_CONN_LOST);
    EXPECT_EQ(read(10, s), "");
    EXPECT_EQ(s, VI_ERROR_CONN_LOST);
    EXPECT_EQ(viReadSTB(vi, &stb), VI_ERROR_CONN_LOST);
}

TEST_F(RawIoTest, SerialPollClearAndTrigger) {
    // 0x50 is 0x40, the request-service bit, plus 0x10. The first poll returns both bits and the
    // second only 0x10.
    dev->setStatusByte(0x50);
    ViUInt16 stb = 0;
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb, 0x50);
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb, 0x10);  // the poll cleared RQS
    EXPECT_EQ(viReadSTB(vi, nullptr), VI_ERROR_USER_BUF);

    // A device clear empties both buffers of the session and the device's output queue.
    dev->queueReply("1,2,3\n");
    int n = 0;
    // The scan takes the 1 and leaves ",2,3\n" unread. If that survived the clear, the later scan
    // for a number would meet the comma and fail.
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    // The text has no newline and stays in the write buffer. The flush after the clear would send
    // it if the clear had not emptied that buffer.
    ASSERT_EQ(viPrintf(vi, "unsent"), VI_SUCCESS);
    ASSERT_EQ(viClear(vi), VI_SUCCESS);
    EXPECT_EQ(dev->clearCount(), 1u);
    ASSERT_EQ(viFlush(vi, VI_WRITE_BUF), VI_SUCCESS);
    EXPECT_TRUE(dev->messages().empty());
    dev->queueReply("5\n");
    ASSERT_EQ(viScanf(vi, "%d", &n), VI_SUCCESS);
    EXPECT_EQ(n, 5);

    ASSERT_EQ(viAssertTrigger(vi, VI_TRIG_PROT_DEFAULT), VI_SUCCESS);
    EXPECT_EQ(dev->triggerCount(), 1u);
    EXPECT_EQ(viAssertTrigger(vi, VI_TRIG_PROT_ON), VI_ERROR_INV_PROT);
}

TEST_F(RawIoTest, RegistersInA16Space) {
    // Queued values are handed out before the fixed one, so three reads of 0x20 give 0x1234,
    // 0xBEEF and then 0x0001. Offset 0x30 has neither kind and answers with a bus error.
    dev->queueRegister16(0x20, {0x1234, 0xBEEF});
    dev->setRegister16(0x20, 0x0001);
    dev->setRegister16(0x22, 0x5678);
    ViUInt16 w = 0;
    ASSERT_EQ(viIn16(vi, VI_A16_SPACE, 0x20, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0x1234);
    ASSERT_EQ(viIn16(vi, VI_A16_SPACE, 0x20, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0xBEEF);
    ASSERT_EQ(viIn16(vi, VI_A16_SPACE, 0x20, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0x0001);  // the queue ran empty: the fixed value
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0x30, &w), VI_ERROR_BERR);

    ViUInt8 b = 0;
    ASSERT_EQ(viIn8(vi, VI_A16_SPACE, 0x22, &b), VI_SUCCESS);
    EXPECT_EQ(b, 0x56);  // big-endian: the even address is the high byte
    ASSERT_EQ(viIn8(vi, VI_A16_SPACE, 0x23, &b), VI_SUCCESS);
    EXPECT_EQ(b, 0x78);
    ViUInt32 l = 0;
    // A 32-bit read joins two registers with the lower offset in the high half: 0x0001 from 0x20
    // and 0x5678 from 0x22.
    ASSERT_EQ(viIn32(vi, VI_A16_SPACE, 0x20, &l), VI_SUCCESS);
    EXPECT_EQ(l, 0x00015678u);
    // Little-endian order swaps the two bytes of 0x5678. The attribute is put back afterwards
    // because the block read further down uses the same session.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_BYTE_ORDER, VI_LITTLE_ENDIAN), VI_SUCCESS);
    ASSERT_EQ(viIn16(vi, VI_A16_SPACE, 0x22, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0x7856);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_BYTE_ORDER, VI_BIG_ENDIAN), VI_SUCCESS);

    // An access must be aligned to its own width: 0x21 is odd, and 0x22 is even but not a multiple
    // of 4. Offset 0x40 is aligned but lies just past the register block, which gives a different
    // status.
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0x21, &w), VI_ERROR_NSUP_ALIGN_OFFSET);
    EXPECT_EQ(viIn32(vi, VI_A16_SPACE, 0x22, &l), VI_ERROR_NSUP_ALIGN_OFFSET);
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0x40, &w), VI_ERROR_INV_OFFSET);
    EXPECT_EQ(viIn16(vi, VI_A24_SPACE, 0x20, &w), VI_ERROR_INV_SPACE);
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0x20, nullptr), VI_ERROR_USER_BUF);
    ViUInt64 q = 0;
    EXPECT_EQ(viIn64(vi, VI_A16_SPACE, 0x20, &q), VI_ERROR_NSUP_WIDTH);

    // A FIFO register read in a block: the address stays put with an increment of 0.
    dev->queueRegister16(0x24, {1, 2, 3});
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_SRC_INCREMENT, 0), VI_SUCCESS);
    ViUInt16 block[3] = {0, 0, 0};
    ASSERT_EQ(viMoveIn16(vi, VI_A16_SPACE, 0x24, 3, block), VI_SUCCESS);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[2], 3);

    ASSERT_EQ(viOut16(vi, VI_A16_SPACE, 0x10, 0xCAFE), VI_SUCCESS);
    // The 32-bit write reaches the device as two 16-bit writes, high half first: 0x1122 to 0x14,
    // then 0x3344 to 0x16.
    ASSERT_EQ(viOut32(vi, VI_A16_SPACE, 0x14, 0x11223344), VI_SUCCESS);
    using Writes = std::vector<std::pair<std::uint32_t, std::uint16_t>>;
    EXPECT_EQ(dev->registerWrites(), (Writes{{0x10, 0xCAFE}, {0x14, 0x1122}, {0x16, 0x3344}}));
    // Bytes can be read from these registers, as shown above, but not written.
    EXPECT_EQ(viOut8(vi, VI_A16_SPACE, 0x10, 1), VI_ERROR_NSUP_WIDTH);
}

// The identity given to addDevice shows up in two places that must agree: registers 0 and 2, and
// the session's model code attribute.
TEST_F(RawIoTest, TestDeviceRegistersHoldItsIdentity) {
    rxvisa::TestDeviceIdentity id;
    id.manufacturerId = 0xB3C1;
    id.modelCode = 0xF416;
    addDevice("VXI0::9::INSTR", id);
    ViSession other = open("VXI0::9::INSTR");
    ViUInt16 w = 0;
    ASSERT_EQ(viIn16(other, VI_A16_SPACE, 0, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0xB3C1);
    ASSERT_EQ(viIn16(other, VI_A16_SPACE, 2, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0xF416);
    ASSERT_EQ(viGetAttribute(other, VI_ATTR_MODEL_CODE, &w), VI_SUCCESS);
    EXPECT_EQ(w, 0xF416);
}

// The read uses a space and an offset that work on a VXI session, so the refusal comes from the
// kind of interface.
TEST_F(RawIoTest, RegisterAccessNeedsAVxiResource) {
    addDevice("GPIB0::9::INSTR");
    ViSession gpib = open("GPIB0::9::INSTR");
    ViUInt16 w = 0;
    EXPECT_EQ(viIn16(gpib, VI_A16_SPACE, 0, &w), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viOut16(gpib, VI_A16_SPACE, 0, 1), VI_ERROR_NSUP_OPER);
}

TEST_F(RawIoTest, OperationsNoResourceOffersAreNotSupported) {
    // The job starts at 1 so that the later check for 0 shows that the refused viMoveAsync reset
    // it.
    ViJobId job = 1;
    ViBusAddress offset = 0;
    struct Case {
        const char* what;
        ViStatus status;
    };
    // The calls run here, while the table is being built; the loop below only compares the
    // statuses they left.
    const Case cases[] = {
        {"viMemAlloc", viMemAlloc(vi, 16, &offset)},
        {"viMoveAsync", viMoveAsync(vi, VI_A16_SPACE, 0, 2, VI_A16_SPACE, 2, 2, 1, &job)},
        {"viGpibSendIFC", viGpibSendIFC(vi)},
        {"viUsbControlIn", viUsbControlIn(vi, 0, 0, 0, 0, 0, nullptr, nullptr)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status, VI_ERROR_NSUP_OPER) << c.what;
    EXPECT_EQ(job, 0u);
    // On a closed session the invalid handle is reported ahead of the unsupported operation.
    ASSERT_EQ(viClose(vi), VI_SUCCESS);
    EXPECT_EQ(viGpibSendIFC(vi), VI_ERROR_INV_OBJECT);
}

}  // namespace
