// Copyright the RX4160A project contributors; licensed under the MIT licence.
// viVxiCommandQuery: the word-serial commands the simulated devices answer, and the errors of
// the others.
#include "visa_test_support.h"

#include <string>

namespace {

using visa_test::readAll;
using visa_test::writeText;

constexpr ViUInt32 kByteAvailable = 0xBC00;
constexpr ViUInt32 kByteAvailableEnd = 0xBD00;
constexpr ViUInt32 kByteRequest = 0xDEFF;
constexpr ViUInt32 kClear = 0xFFFF;
constexpr ViUInt32 kTrigger = 0xEDFF;
constexpr ViUInt32 kReadStb = 0xCFFF;
constexpr ViUInt32 kReadProtocol = 0xDFFF;
constexpr ViUInt32 kReadProtocolError = 0xCDFF;

class WordSerialTest : public visa_test::VisaTest {
  protected:
    void SetUp() override {
        VisaTest::SetUp();
        vi = open("VXI0::24::INSTR");
        ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
    }
    ViUInt32 query(ViUInt32 command, ViStatus expected = VI_SUCCESS) {
        ViUInt32 response = 0xDEAD;
        EXPECT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16_RESP16, command, &response), expected)
            << std::hex << command;
        return response;
    }
    ViUInt32 protocolError() { return query(kReadProtocolError); }
    ViSession vi = VI_NULL;
};

TEST_F(WordSerialTest, MessagesTravelByteByByte) {
    const std::string message = "*IDN?\n";
    for (std::size_t i = 0; i < message.size(); ++i) {
        const bool last = i + 1 == message.size();
        ASSERT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16,
                                    (last ? kByteAvailableEnd : kByteAvailable) |
                                        static_cast<unsigned char>(message[i]),
                                    nullptr),
                  VI_SUCCESS);
    }
    std::string reply;
    for (;;) {
        ViUInt32 r = query(kByteRequest);
        if (r == 0xDEAD) break;
        reply.push_back(static_cast<char>(r & 0xFF));
        if (r & 0x100) break;  // END
        ASSERT_LT(reply.size(), 200u);
    }
    EXPECT_EQ(reply.rfind("RX Project,RX4160A,", 0), 0u) << reply;
    EXPECT_EQ(reply.back(), '\n');

    // The same exchange by viWrite and viRead for comparison.
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(readAll(vi), reply);
}

TEST_F(WordSerialTest, StatusTriggerClearAndProtocol) {
    // Read STB answers the status byte a serial poll gives.
    ASSERT_EQ(writeText(vi, "*CLS;*ESE 1;*SRE 32;*OPC\n"), VI_SUCCESS);
    ViUInt16 stb = 0;
    ViUInt32 viaCommand = query(kReadStb);
    EXPECT_EQ(viaCommand & 0x20, 0x20u) << std::hex << viaCommand;
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb & 0x20, 0x20);

    EXPECT_EQ(query(kReadProtocol), 0xFFF8u);
    EXPECT_EQ(protocolError(), 0xFFFFu);

    // Clear drops a pending reply, as viClear does.
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    ASSERT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16, kClear, nullptr), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 50), VI_SUCCESS);
    ViStatus s = VI_SUCCESS;
    EXPECT_EQ(readAll(vi, &s), "");
    EXPECT_EQ(s, VI_ERROR_TMO);

    // The word-serial trigger is a bus trigger: the trigger system takes it with TRIG:SOUR BUS.
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
    ASSERT_EQ(writeText(vi, "*RST;TRIG:SOUR BUS;:INIT\n"), VI_SUCCESS);
    ASSERT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16, kTrigger, nullptr), VI_SUCCESS);
    char reply[64] = "";
    ASSERT_EQ(viQueryf(vi, "FETC?\n", "%63t", reply), VI_SUCCESS);
    EXPECT_NE(std::string(reply).find('E'), std::string::npos) << reply;
}

TEST_F(WordSerialTest, ProtocolErrorsAndRefusedModes) {
    // A command the device does not take.
    query(0x7C00, VI_ERROR_RAW_WR_PROT_VIOL);
    EXPECT_EQ(protocolError(), 0xFFFCu);
    EXPECT_EQ(protocolError(), 0xFFFFu);  // read once

    // A query sent alone leaves its response for a later read; a second query before that read
    // is a multiple query.
    ASSERT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16, kReadProtocol, nullptr), VI_SUCCESS);
    query(kReadStb, VI_ERROR_RESP_PENDING);
    ViUInt32 response = 0;
    ASSERT_EQ(viVxiCommandQuery(vi, VI_VXI_RESP16, 0, &response), VI_SUCCESS);
    EXPECT_EQ(response, 0xFFF8u);
    EXPECT_EQ(protocolError(), 0xFFFDu);
    // Nothing to read now.
    EXPECT_EQ(viVxiCommandQuery(vi, VI_VXI_RESP16, 0, &response), VI_ERROR_TMO);

    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 50), VI_SUCCESS);
    query(kByteRequest, VI_ERROR_TMO);  // no reply to give
    ASSERT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16, kClear, nullptr), VI_SUCCESS);

    EXPECT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD32, 0xFFFF, nullptr), VI_ERROR_NSUP_MODE);
    EXPECT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD32_RESP32, 0xCFFF, &response), VI_ERROR_NSUP_MODE);
    EXPECT_EQ(viVxiCommandQuery(vi, 0x1234, 0xCFFF, &response), VI_ERROR_NSUP_MODE);
    EXPECT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16, 0x1FFFF, nullptr), VI_ERROR_INV_PARAMETER);
    EXPECT_EQ(viVxiCommandQuery(vi, VI_VXI_CMD16_RESP16, kReadStb, nullptr), VI_ERROR_USER_BUF);
}

TEST_F(WordSerialTest, OnlyVxiResourcesOfTheSimulatedSystemTakeWordSerialCommands) {
    // A GPIB-VXI system's devices are message-based servants too.
    useSystem("GPIB-VXI0::8::INSTR rx4160 slot=3\n");
    ViSession gpibVxi = open("GPIB-VXI0::8::INSTR");
    ViUInt32 response = 0;
    ASSERT_EQ(viVxiCommandQuery(gpibVxi, VI_VXI_CMD16_RESP16, kReadProtocol, &response),
              VI_SUCCESS);
    EXPECT_EQ(response, 0xFFF8u);

    addDevice("GPIB0::9::INSTR");
    ViSession gpib = open("GPIB0::9::INSTR");
    EXPECT_EQ(viVxiCommandQuery(gpib, VI_VXI_CMD16_RESP16, kReadStb, &response),
              VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viVxiCommandQuery(rm, VI_VXI_CMD16_RESP16, kReadStb, &response), VI_ERROR_NSUP_OPER);

    // Another session's exclusive lock keeps the commands out.
    ViSession other = open("GPIB-VXI0::8::INSTR");
    ASSERT_EQ(viLock(other, VI_EXCLUSIVE_LOCK, 0, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(viVxiCommandQuery(gpibVxi, VI_VXI_CMD16_RESP16, kReadStb, &response),
              VI_ERROR_RSRC_LOCKED);
}

}  // namespace
