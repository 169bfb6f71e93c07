// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The driver against a simulated RX4160A that misbehaves on purpose (faults of the system
// description), through the real VISA library: what a program sees, and that it recovers.
#include <gtest/gtest.h>
#include <visa.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "kprx4160_internal.h"
#include "rxvisa/testdevice.h"
#include "sim/rx4160.h"

namespace {

constexpr const char* kResource = "VXI0::24::INSTR";

// A session to an RX4160A on a manual clock whose faults strike from device time 1 s on, after
// the driver has opened and reset it.
class DriverAgainstFaults : public ::testing::Test {
  protected:
    void open(const std::string& faults) {
        std::ofstream(systemFile_)
            << "VXI0::0::INSTR controller slot=0\n"
            << "VXI0::24::INSTR rx4160 clock=manual seed=1 " << faults << "\n";
        ::setenv("RXVISA_SYSTEM", systemFile_.c_str(), 1);
        ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
        ASSERT_EQ(kprx4160_init(kResource, VI_TRUE, VI_TRUE, &vi), VI_SUCCESS);
        ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 200), VI_SUCCESS);
        sim::rx4160Controls(rxvisa::simulatedDevice(kResource))
            ->advanceClock(std::chrono::seconds(1));
    }

    void TearDown() override {
        if (vi != VI_NULL) kprx4160_close(vi);
        ::unsetenv("RXVISA_SYSTEM");
        rxvisa::resetSimulatedSystem();
        std::remove(systemFile_.c_str());
    }

    // The self-test result, -1 when the call failed; `status` gets its status. A self-test takes
    // two seconds of device time, so the manual clock moves on while the driver waits for it.
    ViInt16 selfTest(ViStatus& status) {
        ViInt16 result = -1;
        ViChar message[kprx4160_MESSAGE_BUFF_SIZE] = "";
        std::atomic<bool> done{false};
        std::thread clock([&done] {
            auto controls = sim::rx4160Controls(rxvisa::simulatedDevice(kResource));
            while (!done) {
                controls->advanceClock(std::chrono::milliseconds(100));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        status = kprx4160_self_test(vi, &result, message);
        done = true;
        clock.join();
        return status == VI_SUCCESS ? result : ViInt16(-1);
    }

    ViSession vi = VI_NULL;

  private:
    // A file of each test's own: the tests run side by side in one folder.
    const std::string systemFile_ =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".system";
};

TEST_F(DriverAgainstFaults, AReplyNeverSentIsATimeOutAndTheNextCallWorks) {
    open("fault_no_reply=at=1");
    ViStatus status = VI_SUCCESS;
    selfTest(status);
    EXPECT_EQ(status, VI_ERROR_TMO);
    EXPECT_EQ(selfTest(status), 0);
    EXPECT_EQ(status, VI_SUCCESS);
}

TEST_F(DriverAgainstFaults, ShortAndGarbledRepliesAreTheDriversErrors) {
    for (const char* fault : {"fault_short_reply=at=1", "fault_garbage=at=1"}) {
        SCOPED_TRACE(fault);
        open(fault);
        ViInt16 function = -1;
        const ViStatus status = kprx4160_func_Q(vi, &function);
        EXPECT_LT(status, VI_SUCCESS);
        EXPECT_NE(status, VI_ERROR_TMO);
        ViChar text[256] = "";
        EXPECT_EQ(kprx4160_error_message(vi, status, text), VI_SUCCESS);
        EXPECT_STRNE(text, "");
        EXPECT_EQ(kprx4160_func_Q(vi, &function), VI_SUCCESS) << "the fault struck once";
        EXPECT_EQ(function, 3);  // DC voltage after the reset
        TearDown();
        vi = VI_NULL;
    }
}

TEST_F(DriverAgainstFaults, AFailingSelfTestIsReported) {
    open("fault_selftest=at=1,result=5");
    ViStatus status = VI_SUCCESS;
    EXPECT_EQ(selfTest(status), 5);
    EXPECT_EQ(status, VI_SUCCESS);
    EXPECT_EQ(selfTest(status), 0);
}

}  // namespace
