// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The I/O trace: one line per call with the bytes C-escaped, and never a security code.
#include "visa_test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using visa_test::TempFile;
using visa_test::writeText;

class TraceTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        viClose(rm);
        ::setenv("RXVISA_TRACE", trace.path().c_str(), 1);
        ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);  // reads RXVISA_TRACE
        vi = openTestDevice(dev);
    }
    void TearDown() override {
        VisaTest::TearDown();
        ViSession off = VI_NULL;
        viOpenDefaultRM(&off);  // RXVISA_TRACE is unset again: the trace closes
        viClose(off);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(trace.read());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    TempFile trace{"trace.log"};
    std::shared_ptr<rxvisa::TestDevice> dev;
    ViSession vi = VI_NULL;
};

TEST_F(TraceTest, EachCallIsOneLineWithEscapedBytesStatusAndDuration) {
    dev->queueReply(std::string("ok\x01\"\n"));
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    visa_test::readAll(vi);
    ViUInt32 value;
    viGetAttribute(vi, 0x3FFF0FFF, &value);
    auto all = lines();
    ASSERT_GE(all.size(), 5u);
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08x", vi);
    const std::string& write = all[all.size() - 3];
    const std::string& read = all[all.size() - 2];
    const std::string& attr = all.back();
    EXPECT_NE(write.find(std::string(handle) + " viWrite(\"*IDN?\\n\""), std::string::npos)
        << write;
    EXPECT_NE(write.find("-> 0x00000000 "), std::string::npos) << write;
    EXPECT_EQ(write.substr(write.size() - 2), "us");
    EXPECT_NE(read.find("viRead(count=512, \"ok\\001\\\"\\n\""), std::string::npos) << read;
    EXPECT_NE(attr.find("-> 0xbfff001d"), std::string::npos) << attr;
    // An ISO 8601 time in UTC opens every line.
    EXPECT_EQ(write[4], '-');
    EXPECT_EQ(write[10], 'T');
}

TEST_F(TraceTest, SecurityCodesNeverAppear) {
    dev->setReplyFunction([](const std::string& m) -> std::optional<std::string> {
        if (m.rfind("CAL:SEC:CODE?", 0) == 0) return "#16HIDDEN\n";
        if (m.rfind("*IDN?", 0) == 0) return "visible\n";
        return std::nullopt;
    });
    ASSERT_EQ(writeText(vi, "CAL:SEC:CODE #16ABCDEF\n"), VI_SUCCESS);
    ASSERT_EQ(viPrintf(vi, "CAL:SEC:STAT 0, #%d%d%s", 1, 6, "QWERTY"), VI_SUCCESS);
    ASSERT_EQ(viFlush(vi, VI_WRITE_BUF), VI_SUCCESS);
    ASSERT_EQ(viPrintf(vi, "CAL:SEC:CODE #16ZXCVBN\n"), VI_SUCCESS);
    ASSERT_EQ(writeText(vi, "CAL:SEC:CODE?\n"), VI_SUCCESS);
    EXPECT_EQ(visa_test::readAll(vi), "#16HIDDEN\n");
    char code[32];
    ASSERT_EQ(viQueryf(vi, "CAL:SEC:CODE?\n", "%t", code), VI_SUCCESS);
    ASSERT_EQ(writeText(vi, "CAL:SEC:CODE?\n"), VI_SUCCESS);
    ASSERT_EQ(viScanf(vi, "%t", code), VI_SUCCESS);
    EXPECT_STREQ(code, "#16HIDDEN\n");
    // The reply to the next, ordinary query is shown again.
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(visa_test::readAll(vi), "visible\n");

    std::string text = trace.read();
    for (const char* secret : {"ABCDEF", "QWERTY", "ZXCVBN", "HIDDEN"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
    EXPECT_NE(text.find("CAL:SEC:CODE #16******"), std::string::npos) << text;
    EXPECT_NE(text.find("visible"), std::string::npos);
    // The device itself got the codes in the clear.
    EXPECT_EQ(dev->messages().front(), "CAL:SEC:CODE #16ABCDEF\n");
}

TEST_F(TraceTest, TheReplyToACodeQueryStaysMaskedUntilItHasBeenReadWhole) {
    dev->setReplyFunction([](const std::string& m) -> std::optional<std::string> {
        if (m.rfind("CAL:SEC:CODE?", 0) == 0) return "#16HIDDEN\n";
        if (m.rfind("*IDN?", 0) == 0) return "visible\n";
        return std::nullopt;
    });
    char piece[16] = "";
    ViUInt32 got = 0;
    // In pieces, by every kind of read, with a query written between two of them.
    ASSERT_EQ(writeText(vi, "CAL:SEC:CODE?\n"), VI_SUCCESS);
    ASSERT_EQ(viRead(vi, reinterpret_cast<ViPBuf>(piece), 3, &got), VI_SUCCESS_MAX_CNT);
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    ASSERT_EQ(viScanf(vi, "%3c", piece), VI_SUCCESS);
    ASSERT_EQ(viBufRead(vi, reinterpret_cast<ViPBuf>(piece), 2, &got), VI_SUCCESS_MAX_CNT);
    ASSERT_EQ(viRead(vi, reinterpret_cast<ViPBuf>(piece), sizeof piece, &got), VI_SUCCESS);
    EXPECT_EQ(std::string(piece, got), "N\n");
    // The query's own reply, which came next, is shown.
    EXPECT_EQ(visa_test::readAll(vi), "visible\n");

    // Asked and read in part by viQueryf, the rest read later.
    ASSERT_EQ(viQueryf(vi, "CAL:SEC:CODE?\n", "%4c", piece), VI_SUCCESS);
    ASSERT_EQ(viRead(vi, reinterpret_cast<ViPBuf>(piece), sizeof piece, &got), VI_SUCCESS);
    EXPECT_EQ(std::string(piece, got), "IDDEN\n");

    std::string text = trace.read();
    for (const char* shown : {"#16\"", "HID", "\"DE\"", "\"N\\n\"", "IDDEN"})
        EXPECT_EQ(text.find(shown), std::string::npos) << shown << " in\n" << text;
    EXPECT_NE(text.find("visible"), std::string::npos) << text;
}

// Codes in the string spellings, in either quotes, in long and short forms, in any case and after
// a ';', as the instrument takes them.
TEST_F(TraceTest, ACodeWrittenAsAStringNeverAppears) {
    struct Row {
        const char* message;
        const char* code;
    };
    const Row rows[] = {
        {"CAL:SEC:STAT OFF,\"TQ8053\"", "TQ8053"},
        {"cal:sec:stat off,'QWERTY'", "QWERTY"},
        {"CALibration:SECure:CODE \"ZXCVBN\"", "ZXCVBN"},
        {"CAL:SEC:CODE 'NEW123'", "NEW123"},
        {"*CLS;:CAL:SEC:STAT 0,\"ASDFGH\"", "ASDFGH"},
        {"CAL:SEC:STAT OFF,'WXYZ12';CODE \"MNBVCX\"", "MNBVCX"},
    };
    for (const Row& row : rows) {
        const std::string message = std::string(row.message) + "\n";
        // Written as it is, then formatted with the code in an argument and in the format.
        ASSERT_EQ(writeText(vi, message), VI_SUCCESS);
        ASSERT_EQ(viPrintf(vi, "%s\n", row.message), VI_SUCCESS);
        ASSERT_EQ(viPrintf(vi, message.c_str()), VI_SUCCESS);
    }
    std::string text = trace.read();
    for (const Row& row : rows)
        EXPECT_EQ(text.find(row.code), std::string::npos) << row.code << " in\n" << text;
    // The first of the two codes of the last row.
    EXPECT_EQ(text.find("WXYZ12"), std::string::npos) << text;
    // The device itself got every code in the clear, three times.
    EXPECT_EQ(dev->messages().size(), 3 * std::size(rows));
    EXPECT_EQ(dev->messages().front(), std::string(rows[0].message) + "\n");
}

TEST_F(TraceTest, ATraceThatCannotBeOpenedDoesNotStopIo) {
    viClose(rm);
    ::setenv("RXVISA_TRACE", "/nonexistent-directory/trace.log", 1);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("trace"), std::string::npos);
    ViSession again = open("VXI0::7::INSTR");
    dev->queueReply("fine\n");
    EXPECT_EQ(writeText(again, "*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(visa_test::readAll(again), "fine\n");
}

}  // namespace
