// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The library over the in-process simulated system: identity attributes from the device, one
// device for every session of a resource, registers, serial poll and service requests.
#include "visa_test_support.h"

#include <sim/device.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using visa_test::readAll;
using visa_test::VisaTest;
using visa_test::writeText;

TEST_F(VisaTest, IdentityAttributesComeFromTheSimulatedDevice) {
    ViSession vi = open("VXI0::24::INSTR");
    auto device = rxvisa::simulatedDevice("vxi0::24::instr");
    ASSERT_NE(device, nullptr);
    const sim::VxiIdentity& id = device->identity();
    ViUInt16 manf = 0, model = 0, num = 9;
    ViInt16 la = 0, slot = 0;
    char manfName[VI_FIND_BUFLEN], modelName[VI_FIND_BUFLEN];
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_MANF_ID, &manf), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_MODEL_CODE, &model), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_VXI_LA, &la), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_INTF_NUM, &num), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_MANF_NAME, manfName), VI_SUCCESS);
    ASSERT_EQ(viGetAttribute(vi, VI_ATTR_MODEL_NAME, modelName), VI_SUCCESS);
    EXPECT_EQ(manf, id.manufacturerId);
    EXPECT_EQ(model, id.modelCode);
    EXPECT_EQ(la, 24);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(manfName, id.manufacturerName);
    EXPECT_EQ(modelName, id.modelName);
    // The same words sit in the device's ID and device type registers.
    ViUInt16 idRegister = 0, typeRegister = 0;
    ASSERT_EQ(viIn16(vi, VI_A16_SPACE, 0, &idRegister), VI_SUCCESS);
    ASSERT_EQ(viIn16(vi, VI_A16_SPACE, 2, &typeRegister), VI_SUCCESS);
    EXPECT_EQ(idRegister, manf);
    EXPECT_EQ(typeRegister, model);
    EXPECT_EQ(rxvisa::simulatedDevice("VXI0::99::INSTR"), nullptr);
    EXPECT_EQ(rxvisa::simulatedDevice("nonsense"), nullptr);
}

TEST_F(VisaTest, SessionsOfOneResourceReachOneDevice) {
    ViSession a = open("VXI0::24::INSTR");
    ViSession b = open("VXI0::24::INSTR");
    ASSERT_EQ(writeText(a, "*ESE 36\n"), VI_SUCCESS);
    ASSERT_EQ(writeText(b, "*ESE?\n"), VI_SUCCESS);
    EXPECT_EQ(std::stoi(readAll(b)), 36);
    // A reset system has fresh devices.
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
    ViSession c = open("VXI0::24::INSTR");
    ASSERT_EQ(writeText(c, "*ESE?\n"), VI_SUCCESS);
    EXPECT_EQ(std::stoi(readAll(c)), 0);
}

TEST_F(VisaTest, SimulatedDeviceAnswersReadsClearsAndPolls) {
    ViSession vi = open("VXI0::24::INSTR");
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 30), VI_SUCCESS);
    ViStatus s;
    EXPECT_EQ(readAll(vi, &s), "");
    EXPECT_EQ(s, VI_ERROR_TMO);
    ASSERT_EQ(writeText(vi, "*IDN?\n"), VI_SUCCESS);
    ASSERT_EQ(viClear(vi), VI_SUCCESS);
    EXPECT_EQ(readAll(vi, &s), "");  // the clear dropped the answer
    EXPECT_EQ(s, VI_ERROR_TMO);
    ViUInt16 stb = 0xFFFF;
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_LE(stb, 0xFF);
    // The reading FIFO's status register exists; an address with no register is a bus error.
    ViUInt16 word = 0;
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0x24, &word), VI_SUCCESS);
    EXPECT_EQ(viIn16(vi, VI_A16_SPACE, 0x3E, &word), VI_ERROR_BERR);
}

TEST_F(VisaTest, QueriesOfSeveralThreadsOnOneSessionEachGetTheirOwnReply) {
    ViSession vi = open("VXI0::24::INSTR");
    char identity[128] = "";
    ASSERT_EQ(viQueryf(vi, "*IDN?\n", "%127t", identity), VI_SUCCESS);
    std::atomic<int> failed{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, identify = t % 2 == 0] {
            for (int i = 0; i < 50; ++i) {
                char reply[128] = "";
                if (viQueryf(vi, identify ? "*IDN?\n" : "*OPC?\n", "%127t", reply) < 0)
                    ++failed;
                else if (std::string(reply) != (identify ? identity : "1\n"))
                    ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
}

TEST_F(VisaTest, SimulatedServiceRequestReachesTheSession) {
    ViSession vi = open("VXI0::24::INSTR");
    ASSERT_EQ(viEnableEvent(vi, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    // Operation complete sets ESR bit 0; enabled into the status byte's ESB, which asks for
    // service.
    ASSERT_EQ(writeText(vi, "*CLS;*ESE 1;*SRE 32;*OPC\n"), VI_SUCCESS);
    ViEventType type = 0;
    ASSERT_EQ(viWaitOnEvent(vi, VI_EVENT_SERVICE_REQ, 2000, &type, nullptr), VI_SUCCESS);
    ViUInt16 stb = 0;
    ASSERT_EQ(viReadSTB(vi, &stb), VI_SUCCESS);
    EXPECT_EQ(stb & 0x60, 0x60);
}

}  // namespace
