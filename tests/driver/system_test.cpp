// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cstring>
#include <string>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

using SystemFunctions = ScriptedInstrument;

// Rows read as name, call, scripted replies, the messages expected in order and, where it is not
// success, the status. Messages are compared exactly, so a line feed added to *OPC or *CLS would
// fail here.
TEST_F(SystemFunctions, CommonCommandsWriteTheirTextsThenCheck) {
    const Exchange exchanges[] = {
        {"reset", kprx4160_reset, {}, {"*RST\n", "*ESR?"}},
        {"wait", kprx4160_wai, {}, {"*WAI\n", "*ESR?"}},
        {"bus trigger", kprx4160_trg, {}, {"*TRG\n", "*ESR?"}},
        {"operation complete, no line feed", kprx4160_setOperComplete, {}, {"*OPC", "*ESR?"}},
        {"clear status, no line feed", kprx4160_clearStatusReg, {}, {"*CLS", "*ESR?"}},
        {"a failed check is the operation's failure",
         kprx4160_reset,
         {{"*ESR?", "+32\n"}},
         {"*RST\n", "*ESR?"},
         kprx4160_INSTRUMENT_ERROR},
    };
    RUN_EXCHANGES(exchanges);
    EXPECT_EQ(kprx4160_reset(VI_NULL), VI_ERROR_INV_OBJECT);
}

// A device clear is a bus operation and not a message, so it shows in the clear count while the
// only text written is the error check.
TEST_F(SystemFunctions, DeviceClearWritesNothingButTheCheck) {
    EXPECT_EQ(kprx4160_dcl(vi), VI_SUCCESS);
    EXPECT_EQ(device->clearCount(), 1u);
    EXPECT_EQ(written(), (Messages{"*ESR?"}));
    EXPECT_EQ(kprx4160_dcl(VI_NULL), VI_ERROR_INV_OBJECT);
    // Armed just before the call it is meant for. The status of the failed clear must come back
    // unchanged, not turned into an instrument error.
    device->failNext(rxvisa::TestOperation::Clear, VI_ERROR_IO);
    EXPECT_EQ(kprx4160_dcl(vi), VI_ERROR_IO);
}

// The reply alone decides the text: 0 is PASSED and any other number, negative ones included, is
// FAILED. A failing instrument is still a successful call, so callers must look at the result as
// well as the status.
TEST_F(SystemFunctions, SelfTestGivesTheResultAndItsText) {
    const struct {
        const char* name;
        const char* reply;
        const char* esr;
        ViStatus status;
        ViInt16 result;
        const char* text;
    } cases[] = {
        {"zero passes", "+0\n", "+0\n", VI_SUCCESS, 0, "PASSED"},
        {"any other number fails", "+3\n", "+0\n", VI_SUCCESS, 3, "FAILED"},
        {"negative fails", "-1\n", "+0\n", VI_SUCCESS, -1, "FAILED"},
        {"a failed check stores nothing", "+0\n", "+4\n", kprx4160_INSTRUMENT_ERROR, 77,
         "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replies = {{"*TST?", c.reply}, {"*ESR?", c.esr}};
        // The messages of the row before must go, since the whole list is compared below.
        device->clearMessages();
        // 77 and "untouched" match no passing row, so the last row shows that a failed check
        // leaves both outputs alone although *TST? had already answered +0.
        ViInt16 result = 77;
        ViChar text[kprx4160_MESSAGE_BUFF_SIZE] = "untouched";
        EXPECT_EQ(kprx4160_self_test(vi, &result, text), c.status);
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(written(), (Messages{"*TST?", "*ESR?"}));
    }
}

// The instrument's revision is what follows the last comma of the *IDN? reply, without the line
// feed: here A.02.03. The driver's own revision does not depend on the reply.
TEST_F(SystemFunctions, RevisionQueryGivesTheDriverRevisionAndTheLastIdentificationField) {
    replies = {{"*IDN?\n", "RX Project,RX4160A,RX41600001,A.02.03\n"}};
    ViChar driverRev[kprx4160_REVISION_BUFF_SIZE];
    ViChar instrRev[kprx4160_REVISION_BUFF_SIZE];
    EXPECT_EQ(kprx4160_revision_query(vi, driverRev, instrRev), VI_SUCCESS);
    EXPECT_STREQ(driverRev, "1.14.05");
    EXPECT_STREQ(instrRev, "A.02.03");
    EXPECT_EQ(written(), (Messages{"*IDN?\n", "*ESR?"}));
}

TEST_F(SystemFunctions, RevisionQueryEdges) {
    // Eight spare bytes behind each buffer give the overflow check below something to look at.
    ViChar driverRev[kprx4160_REVISION_BUFF_SIZE + 8];
    ViChar instrRev[kprx4160_REVISION_BUFF_SIZE + 8];

    replies = {{"*IDN?\n", "NO COMMAS HERE\n"}};
    EXPECT_EQ(kprx4160_revision_query(vi, driverRev, instrRev), VI_SUCCESS);
    EXPECT_STREQ(instrRev, "") << "no comma, no revision";

    // The last field of 500 letters is cut to 199 and a terminator at index 199, so index 200 must
    // still hold its '#'.
    replies = {{"*IDN?\n", "a,b,c," + std::string(500, 'r') + "\n"}};
    std::memset(instrRev, '#', sizeof instrRev);
    EXPECT_EQ(kprx4160_revision_query(vi, driverRev, instrRev), VI_SUCCESS);
    EXPECT_EQ(std::strlen(instrRev), kprx4160_REVISION_BUFF_SIZE - 1u);
    EXPECT_EQ(instrRev[kprx4160_REVISION_BUFF_SIZE], '#')
        << "written past the caller's 200 characters";

    // instrRev still holds the long text of the call before, so the empty string has to come from
    // the driver. The driver's revision is emptied too, although it needs no answer from the
    // instrument.
    device->failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    EXPECT_EQ(kprx4160_revision_query(vi, driverRev, instrRev), VI_ERROR_IO);
    EXPECT_STREQ(driverRev, "");
    EXPECT_STREQ(instrRev, "");

    replies = {{"*IDN?\n", "a,b,c,d\n"}};
    device->failNext(rxvisa::TestOperation::Read, VI_ERROR_IO);
    EXPECT_EQ(kprx4160_revision_query(vi, driverRev, instrRev), VI_ERROR_IO);
    EXPECT_STREQ(driverRev, "");
    EXPECT_STREQ(instrRev, "");
    // The query went out but its reply was not read. Clearing the device keeps that unfinished
    // exchange from running into the next call.
    viClear(vi);

    replies = {{"*IDN?\n", "a,b,c,d\n"}, {"*ESR?", "+16\n"}};
    EXPECT_EQ(kprx4160_revision_query(vi, driverRev, instrRev), kprx4160_INSTRUMENT_ERROR);
    EXPECT_STREQ(driverRev, "1.14.05") << "both texts stay filled in when the check fails";
    EXPECT_STREQ(instrRev, "d");
}

// Only a question mark outside strings and data blocks makes a command a query; reading after any
// other command would wait for a reply that never comes. In 'it''s?' the doubled quote stays
// inside the string. In #13a?b the 1 announces one length digit and the 3 three data bytes, so
// "a?b" is data. In FUNC "VOLT?";FUNC? the second mark counts.
TEST_F(SystemFunctions, DirectIoReadsOnlyForQueriesAndKeepsTheFirstLine) {
    const struct {
        const char* name;
        const char* command;
        Replies replies;
        const char* reply;
        Messages written;
    } cases[] = {
        {"a query gives the first line",
         "*IDN?\n",
         {{"*IDN?\n", "RX Project,RX4160A,1,A\nsecond\n"}},
         "RX Project,RX4160A,1,A",
         {"*IDN?\n", "*ESR?"}},
        {"a command reads nothing", "*RST\n", {}, "", {"*RST\n", "*ESR?"}},
        {"a question mark inside quotes is data",
         "FUNC \"VOLT?\"\n",
         {},
         "",
         {"FUNC \"VOLT?\"\n", "*ESR?"}},
        {"single quotes, a doubled quote and a block",
         "DISP:TEXT 'it''s?';:DATA #13a?b\n",
         {},
         "",
         {"DISP:TEXT 'it''s?';:DATA #13a?b\n", "*ESR?"}},
        {"a query after a string",
         "FUNC \"VOLT?\";FUNC?\n",
         {{"FUNC \"VOLT?\";FUNC?\n", "\"VOLT\"\n"}},
         "\"VOLT\"",
         {"FUNC \"VOLT?\";FUNC?\n", "*ESR?"}},
        {"a query with a parameter",
         "CAL:ZERO? 10",
         {{"CAL:ZERO? 10", "+0\n"}},
         "+0",
         {"CAL:ZERO? 10", "*ESR?"}},
        {"leading line feeds stay",
         "X?\n",
         {{"X?\n", "\n\nvalue\nmore\n"}},
         "\n\nvalue",
         {"X?\n", "*ESR?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replies = c.replies;
        device->clearMessages();
        // The marker shows that a command without a reply must still set the caller's buffer to an
        // empty string.
        ViChar reply[kprx4160_READ_BUFF_SIZE] = "untouched";
        EXPECT_EQ(kprx4160_directIO(vi, c.command, reply), VI_SUCCESS);
        // The first line ends at the first line feed that follows other text, so
        // "\n\nvalue\nmore\n" gives "\n\nvalue".
        EXPECT_STREQ(reply, c.reply);
        EXPECT_EQ(written(), c.written);
    }
}

// The part of the reply that does not fit has to be read and dropped. Left waiting, the remaining
// digits would be taken as the answer to the *IDN? query that follows.
TEST_F(SystemFunctions, DirectIoBoundsALongReplyToItsBufferAndStaysInStep) {
    replies = {{"FETC?\n", std::string(5000, '1') + "\n"}, {"*IDN?\n", "a,b,c,d\n"}};
    ViChar reply[kprx4160_READ_BUFF_SIZE + 8];
    std::memset(reply, '#', sizeof reply);
    EXPECT_EQ(kprx4160_directIO(vi, "FETC?\n", reply), VI_SUCCESS);
    EXPECT_EQ(std::strlen(reply), kprx4160_READ_BUFF_SIZE - 1u);
    EXPECT_EQ(reply[kprx4160_READ_BUFF_SIZE], '#');
    EXPECT_EQ(kprx4160_directIO(vi, "*IDN?\n", reply), VI_SUCCESS);
    EXPECT_STREQ(reply, "a,b,c,d");
}

// A null command is refused before the reply buffer is touched, while an empty one is refused
// after the buffer has been emptied. Neither sends anything, not even the error check.
TEST_F(SystemFunctions, DirectIoRefusesAnAbsentOrEmptyCommand) {
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "untouched";
    EXPECT_EQ(kprx4160_directIO(vi, nullptr, reply), VI_ERROR_PARAMETER2);
    EXPECT_STREQ(reply, "untouched");
    EXPECT_EQ(kprx4160_directIO(vi, "", reply), VI_ERROR_PARAMETER2);
    EXPECT_STREQ(reply, "");
    EXPECT_TRUE(written().empty());
}

// The status byte comes from a serial poll and not from *STB?, so the poll counter moves and the
// error check is the only message.
TEST_F(SystemFunctions, StatusByteIsSerialPolled) {
    device->setStatusByte(0x51);
    ViInt16 statusByte = -1;
    EXPECT_EQ(kprx4160_readStatusByte_Q(vi, &statusByte), VI_SUCCESS);
    EXPECT_EQ(statusByte, 0x51);
    EXPECT_EQ(device->statusByteReads(), 1u);
    EXPECT_EQ(written(), (Messages{"*ESR?"}));

    device->failNext(rxvisa::TestOperation::ReadStatusByte, VI_ERROR_TMO);
    EXPECT_EQ(kprx4160_readStatusByte_Q(vi, &statusByte), VI_ERROR_TMO);
    EXPECT_EQ(statusByte, 0) << "set to 0 before the poll";
    EXPECT_EQ(kprx4160_readStatusByte_Q(VI_NULL, &statusByte), VI_ERROR_INV_OBJECT);
}

// The ranges of all three masks are checked before the first write, so 256 in the third place
// sends nothing although 255 and 0 are accepted. Once writing starts, each mask has its own check:
// when the first fails, *SRE 1 has been sent and the other two masks stay as they were.
TEST_F(SystemFunctions, StatusMasksAreCheckedFirstAndWrittenWithAChecksEach) {
    const Exchange exchanges[] = {
        {"three masks",
         [](ViSession s) { return kprx4160_setStatusMask(s, 32, 60, 16); },
         {},
         {"*SRE 32", "*ESR?", "*ESE 60", "*ESR?", "STAT:OPER:ENAB 16", "*ESR?"}},
        {"the third mask out of range",
         [](ViSession s) { return kprx4160_setStatusMask(s, 255, 0, 256); },
         {},
         {},
         VI_ERROR_PARAMETER4},
        {"the first mask negative",
         [](ViSession s) { return kprx4160_setStatusMask(s, -1, 0, 0); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"the first failing step ends it",
         [](ViSession s) { return kprx4160_setStatusMask(s, 1, 2, 3); },
         {{"*ESR?", "+32\n"}},
         {"*SRE 1", "*ESR?"},
         kprx4160_INSTRUMENT_ERROR},
    };
    RUN_EXCHANGES(exchanges);
    // 999 is out of range as well, so this status shows that the session is checked before the
    // masks.
    EXPECT_EQ(kprx4160_setStatusMask(VI_NULL, 999, 0, 0), VI_ERROR_INV_OBJECT);
}

TEST_F(SystemFunctions, OperationCompleteQuery) {
    replies = {{"*OPC?", "1\n"}};
    ViInt16 complete = 0;
    EXPECT_EQ(kprx4160_getOperComplete(vi, &complete), VI_SUCCESS);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(written(), (Messages{"*OPC?", "*ESR?"}));
    EXPECT_EQ(kprx4160_getOperComplete(vi, nullptr), VI_ERROR_PARAMETER2);
}

TEST_F(SystemFunctions, EachStatusRegisterHasItsQueryAndKeepsSixteenBits) {
    // The position in this list is the selector passed to the driver, so the order matters.
    const char* queries[] = {"*STB?",           "*ESR?",           "*SRE?",          "*ESE?",
                             "STAT:OPER:ENAB?", "STAT:OPER:COND?", "STAT:QUES:COND?"};
    for (ViInt16 selector = 0; selector <= 6; ++selector) {
        SCOPED_TRACE(queries[selector]);
        // 74561 is 65536 + 9025. Bit 16 is dropped and the low sixteen bits, 0x2341, remain.
        replies = {{queries[selector], "+74561\n"}};  // 0x12341
        // For this selector the error check sends the same query as the register read. The low
        // byte 0x41 has none of the bits 4, 16 and 32 that fail the check in other tests, so the
        // call still succeeds.
        if (selector == kprx4160_EVENT_REG) eventStatus = "+74561\n";
        device->clearMessages();
        ViInt32 value = -1;
        EXPECT_EQ(kprx4160_queryDeviceStatusReg(vi, selector, &value), VI_SUCCESS);
        EXPECT_EQ(value, 0x2341);
        EXPECT_EQ(written(), (Messages{queries[selector], "*ESR?"}));
        // Back to no events, so the register value does not reach the error check of the next
        // selector.
        eventStatus = "+0\n";
    }
    // Emptied so that the last line speaks only for the refused calls. 7 and -1 are one step
    // beyond either end of the selectors.
    device->clearMessages();
    ViInt32 value = -1;
    EXPECT_EQ(kprx4160_queryDeviceStatusReg(vi, 7, &value), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_queryDeviceStatusReg(vi, -1, &value), VI_ERROR_PARAMETER2);
    EXPECT_EQ(kprx4160_queryDeviceStatusReg(vi, 0, nullptr), VI_ERROR_PARAMETER3);
    EXPECT_TRUE(written().empty());
}

}  // namespace
}  // namespace driver_test
