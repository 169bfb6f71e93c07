// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "log_file.h"
#include "scripted_instrument.h"

namespace driver_test {
namespace {

// Checks the driver's lowest layer: argument validators, table lookup, raw writes and reads, the
// event status check and the command log. The validators and the lookup are plain functions and
// run without an instrument. The other tests use a scripted device that can shorten, fail or
// answer single transfers, and they compare the messages it received. The log is switched by a
// call that takes no session, so its state belongs to the driver as a whole and outlasts a single
// command. In that call 0 turns the log on and 1 turns it off.
TEST(Validators, CompareInclusivelyAndRefuseANumberThatIsNotOne) {
    EXPECT_EQ(kprx4160_invalidIntegerRange(0, 0, 1, VI_ERROR_PARAMETER2), VI_SUCCESS);
    EXPECT_EQ(kprx4160_invalidIntegerRange(1, 0, 1, VI_ERROR_PARAMETER2), VI_SUCCESS);
    EXPECT_EQ(kprx4160_invalidIntegerRange(2, 0, 1, VI_ERROR_PARAMETER2), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_invalidIntegerRange(-1, 0, 1, VI_ERROR_PARAMETER5), VI_ERROR_PARAMETER5);
    // The limit is beyond a 16-bit integer, which is why counts have a validator of their own.
    EXPECT_EQ(kprx4160_invalidLongIntegerRange(16777215, 1, 16777215, VI_ERROR_PARAMETER3),
              VI_SUCCESS);
    EXPECT_EQ(kprx4160_invalidLongIntegerRange(16777216, 1, 16777215, VI_ERROR_PARAMETER3),
              VI_ERROR_PARAMETER3);
    EXPECT_EQ(kprx4160_invalidRealRange(0.1, 0.1, 300.0, VI_ERROR_PARAMETER3), VI_SUCCESS);
    EXPECT_EQ(kprx4160_invalidRealRange(300.0, 0.1, 300.0, VI_ERROR_PARAMETER3), VI_SUCCESS);
    // The next double above 300 is refused, so the comparison allows no tolerance.
    EXPECT_EQ(
        kprx4160_invalidRealRange(std::nextafter(300.0, 400.0), 0.1, 300.0, VI_ERROR_PARAMETER3),
        VI_ERROR_PARAMETER3);
    // NaN compares false with both limits. A check that only asked "below the minimum or above the
    // maximum" would let it through.
    EXPECT_EQ(kprx4160_invalidRealRange(std::nan(""), 0.1, 300.0, VI_ERROR_PARAMETER3),
              VI_ERROR_PARAMETER3);
    EXPECT_EQ(kprx4160_invalidSession(VI_NULL), VI_ERROR_INV_OBJECT);
    // The value 1 passes although this test opened no session: the check is for a null handle, not
    // for a live one.
    EXPECT_EQ(kprx4160_invalidSession(1), VI_SUCCESS);
}

// The reply may end in one line feed or none, and what is left must equal an entry exactly. The
// two oversized replies must give the same result as an ordinary mismatch, without overrunning the
// working copy.
TEST(FindIndex, MatchesWholeEntriesAfterDroppingOneLineFeed) {
    const struct {
        const char* name;
        std::string reply;
        ViStatus status;
        ViInt16 index;
    } cases[] = {
        {"first entry with its line feed", "BUS\n", VI_SUCCESS, 0},
        {"last index is included", "TTLT7", VI_SUCCESS, 11},
        {"case matters", "bus\n", kprx4160_NOT_IN_LIST_ERROR, -5},
        {"a carriage return stays", "BUS\r\n", kprx4160_NOT_IN_LIST_ERROR, -5},
        {"only one line feed goes", "BUS\n\n", kprx4160_NOT_IN_LIST_ERROR, -5},
        {"a prefix is no match", "TTLT", kprx4160_NOT_IN_LIST_ERROR, -5},
        {"longer than the working copy", std::string(200, 'B'), kprx4160_NOT_IN_LIST_ERROR, -5},
        {"79 characters and a line feed do not fit either", std::string(79, 'B') + "\n",
         kprx4160_NOT_IN_LIST_ERROR, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No table index is -5, so finding it afterwards proves that a failed search left the
        // output alone.
        ViInt16 index = -5;
        EXPECT_EQ(
            kprx4160_findIndex(rx4160_trigSour_a, kprx4160_TRIG_SOUR_LAST, c.reply.c_str(), &index),
            c.status);
        EXPECT_EQ(index, c.index);
    }
}

TEST(FindIndex, LooksNoFurtherThanTheLastIndexGiven) {
    ViInt16 index = -5;
    // The last index bounds the search. "TTLT0" lies beyond index 3 and is reported as not in the
    // list.
    EXPECT_EQ(kprx4160_findIndex(rx4160_trigSour_a, 3, "TTLT0\n", &index),
              kprx4160_NOT_IN_LIST_ERROR);
    EXPECT_EQ(index, -5);
}

using CommandChannel = ScriptedInstrument;

TEST_F(CommandChannel, SendRefusesWhatCannotBeAValidWrite) {
    EXPECT_EQ(kprx4160_sendWSCmd(VI_NULL, "*RST\n", 5), VI_ERROR_INV_OBJECT);
    // Both text and length are wrong here, and parameter 2 shows that the text is checked first.
    EXPECT_EQ(kprx4160_sendWSCmd(vi, "", 0), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_sendWSCmd(vi, nullptr, 5), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_sendWSCmd(vi, "*RST\n", 0), VI_ERROR_PARAMETER3);
    EXPECT_TRUE(written().empty());
}

TEST_F(CommandChannel, AShortWriteIsAWriteErrorAndLeavesNoLogEntry) {
    ScratchFile log("short_write");
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    // The device takes only 2 of the 5 bytes. The driver has to compare the written count with the
    // length to notice.
    device->shortNextWrite(2);
    EXPECT_EQ(kprx4160_sendWSCmd(vi, "*RST\n", 5), kprx4160_WRITE_ERROR);
    // A command is logged only once it has been written completely, so the log never shows one the
    // instrument did not get whole.
    EXPECT_EQ(log.contents(), "");
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
}

// A status from the write itself reaches the caller as it is and does not become the driver's own
// write error, which stands for a short count.
TEST_F(CommandChannel, AWriteErrorIsPassedOnUnchanged) {
    device->failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    EXPECT_EQ(kprx4160_sendWSCmd(vi, "*RST\n", 5), VI_ERROR_IO);
}

TEST_F(CommandChannel, AReplyThatFillsTheBufferStaysTerminatedAndTheRestIsDropped) {
    device->queueReply(std::string(40, 'a') + "\n");
    device->queueReply("next\n");
    ViChar buffer[17];
    std::memset(buffer, '#', sizeof buffer);
    // The size passed is 16 for a buffer of 17, so 15 characters and the terminator fit. The other
    // 26 of the 41 sent must be drained, or the next read would begin with them.
    EXPECT_EQ(kprx4160_readInstrBuff(vi, buffer, 16), VI_SUCCESS);
    EXPECT_EQ(std::string(buffer), std::string(15, 'a'));
    // The byte after the stated size still holds its filler, so nothing was written past the end.
    EXPECT_EQ(buffer[16], '#');
    ViChar next[kprx4160_READ_BUFF_SIZE];
    EXPECT_EQ(kprx4160_readInstrBuff(vi, next, sizeof next), VI_SUCCESS);
    EXPECT_STREQ(next, "next\n") << "the next read must get its own reply";
}

// Reading does not trim. A caller that looks the reply up in a table still carries the carriage
// return, which the lookup does not drop.
TEST_F(CommandChannel, AReadKeepsTheLineEndTheInstrumentSent) {
    device->queueReply("+1.5\r\n");
    ViChar buffer[kprx4160_READ_BUFF_SIZE];
    EXPECT_EQ(kprx4160_readInstrBuff(vi, buffer, sizeof buffer), VI_SUCCESS);
    EXPECT_STREQ(buffer, "+1.5\r\n");
}

// The failing bits are 4, 16 and 32. "  7" fails because 7 = 4 + 2 + 1, and +260 because it is 256
// + 4, while 8 and 128 alone pass.
TEST_F(CommandChannel, ErrorCheckFailsOnlyOnQueryExecutionAndCommandErrors) {
    const struct {
        const char* reply;
        ViStatus status;
    } cases[] = {
        {"+0\n", VI_SUCCESS},
        {"+1\n", VI_SUCCESS},
        {"+8\n", VI_SUCCESS},
        {"+128\n", VI_SUCCESS},
        {"+256\n", VI_SUCCESS},
        {"  7\n", kprx4160_INSTRUMENT_ERROR},
        {"+4\n", kprx4160_INSTRUMENT_ERROR},
        {"+16\n", kprx4160_INSTRUMENT_ERROR},
        {"+32\n", kprx4160_INSTRUMENT_ERROR},
        {"+260\n", kprx4160_INSTRUMENT_ERROR},
        // No number is no event status: the reply cannot be trusted to show the command passed.
        {"garbage\n", VI_ERROR_INV_RESPONSE},
        {"\n", VI_ERROR_INV_RESPONSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        eventStatus = c.reply;
        // Clearing the list makes the comparison below cover this row's single "*ESR?" only.
        device->clearMessages();
        EXPECT_EQ(kprx4160_checkInstrError(vi), c.status);
        EXPECT_EQ(written(), (Messages{"*ESR?"}));
    }
}

using ScpiLog = ScriptedInstrument;

TEST_F(ScpiLog, RecordsEachCommandWrittenWithALineFeedAfterIt) {
    ScratchFile log("entries");
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    EXPECT_EQ(kprx4160_reset(vi), VI_SUCCESS);
    // "*RST\n" brings its own line feed and the log adds another, which leaves an empty line.
    // "*ESR?" has none of its own. The log is still open when it is read, so entries must reach
    // the file as they are made.
    EXPECT_EQ(log.contents(), "*RST\n\n*ESR?\n");
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, "ignored"), VI_SUCCESS);
    EXPECT_EQ(kprx4160_reset(vi), VI_SUCCESS);
    EXPECT_EQ(log.contents(), "*RST\n\n*ESR?\n") << "nothing is logged while the log is off";
}

TEST_F(ScpiLog, EnablingAgainEmptiesTheFile) {
    ScratchFile log("reenable");
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    EXPECT_EQ(kprx4160_clearStatusReg(vi), VI_SUCCESS);
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    // Enabling starts the file afresh even when the path is the one already in use.
    EXPECT_EQ(log.contents(), "");
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
}

TEST_F(ScpiLog, SwitchArgumentsAndPathsAreChecked) {
    ScratchFile log("arguments");
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    EXPECT_EQ(kprx4160_enableDisableSCPILog(2, log.path().c_str()), VI_ERROR_PARAMETER1);
    EXPECT_EQ(kprx4160_enableDisableSCPILog(-1, log.path().c_str()), VI_ERROR_PARAMETER1);
    // The path has 135 characters and is refused as an argument, before any attempt to open it.
    const std::string tooLong = "/tmp/" + std::string(130, 'p');
    EXPECT_EQ(kprx4160_enableDisableSCPILog(0, tooLong.c_str()), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_clearStatusReg(vi), VI_SUCCESS);
    EXPECT_EQ(log.contents(), "*CLS\n*ESR?\n") << "a refused path leaves the log as it was";
}

// An empty name, a missing directory and an existing directory all fail to open for writing. The
// first loop runs with the log off and the second with it on, and neither state may change. The
// new file therefore has to be open before the old one is given up.
TEST_F(ScpiLog, APathThatCannotBeCreatedLeavesTheLogAsItWas) {
    ScratchFile log("kept");
    for (const char* path : {"", "/nonexistent-dir/kprx4160.log", "/tmp"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(kprx4160_enableDisableSCPILog(0, path), kprx4160_LOG_OPEN_ERROR);
        EXPECT_EQ(kprx4160_clearStatusReg(vi), VI_SUCCESS) << "the log stays off";
    }
    ASSERT_EQ(kprx4160_enableDisableSCPILog(0, log.path().c_str()), VI_SUCCESS);
    for (const char* path : {"", "/nonexistent-dir/kprx4160.log", "/tmp"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(kprx4160_enableDisableSCPILog(0, path), kprx4160_LOG_OPEN_ERROR);
    }
    EXPECT_EQ(kprx4160_clearStatusReg(vi), VI_SUCCESS);
    EXPECT_EQ(log.contents(), "*CLS\n*ESR?\n") << "the log goes on in its old file";
    EXPECT_EQ(kprx4160_enableDisableSCPILog(1, nullptr), VI_SUCCESS);
}

}  // namespace
}  // namespace driver_test
